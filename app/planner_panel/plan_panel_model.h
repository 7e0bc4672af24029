// SPDX-License-Identifier: GPL-3.0-or-later
//
// CinequillPlanPanelModel: the room plan behind the Plan panel. It holds one valid plan and its
// report, hands QML the plan's values by key, takes edits (refusing, with a message, any value
// that would make the plan impossible), and turns the report into the panel's rows. The screen
// diagonal, the first row's distance and the throw ratio are the theater store's own values:
// an edit here sets the store, and the store's changes come back here. The plan is kept in the
// local defaults store and restored when the model is created, as is the choice of units; a
// stored plan that is too large or no longer reads is set aside under another key (kept, never
// deleted) and the message says so. Plan files are read and written, and the mounting sheet
// exported, on a worker thread (see plan_file_io.h): the call only starts the work, fileBusy is
// true until it is done, and the message and fileWorkFinished tell how it went.
//
// The window's sliders and the plan are kept in step both ways: storeRange() tells a slider the
// part of its range the plan can take, and a value the store takes that the plan cannot (a
// shortcut, a voice command, an imported room) is taken back, with the reason in dockMessage.
//
//   CinequillPlanPanelModel model;            // the stored plan, or the default one
//   model.setStore(&store);                   // a restored plan moves the store to its values
//   model.setValue("seating.rows", 3);        // true; the report and the rows follow
//   model.openPlan(QUrl::fromLocalFile(f));   // started; a bad file keeps the plan, message says why
#pragma once

#include "planner/plan.h"
#include "planner/report.h"
#include "planner_panel/plan_field_list.h"
#include "planner_panel/plan_units.h"
#include "theater/cinequill_store.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace korvana {
class KorvanaKeyValueStore;
}

namespace cinequill {

class CinequillPlanPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(cinequill::CinequillStore* store READ store WRITE setStore NOTIFY storeChanged FINAL)
    Q_PROPERTY(bool metric READ metric WRITE setMetric NOTIFY unitsChanged FINAL)
    Q_PROPERTY(double lengthStep READ lengthStep NOTIFY unitsChanged FINAL)
    // Counts every change of the plan (and of the units), so bindings can re-read values.
    Q_PROPERTY(int revision READ revision NOTIFY planChanged FINAL)
    // The groups of fields, in the panel's order; fieldList() holds each group's fields.
    Q_PROPERTY(QStringList groups READ groups CONSTANT FINAL)
    Q_PROPERTY(bool speakersCustom READ speakersCustom WRITE setSpeakersCustom NOTIFY planChanged FINAL)
    // The layouts a plan can be built for ("5.1" … "9.1.6") and the plan's own.
    Q_PROPERTY(QStringList speakerLayouts READ speakerLayouts CONSTANT FINAL)
    Q_PROPERTY(QString speakerLayout READ speakerLayout WRITE setSpeakerLayout NOTIFY planChanged FINAL)
    // The screen lets the speakers behind it be heard.
    Q_PROPERTY(bool screenTransparent READ screenTransparent WRITE setScreenTransparent NOTIFY planChanged FINAL)
    // The seat whose lines to the speakers the plan view draws, as an index into seatChecks;
    // -1 for none.
    Q_PROPERTY(int selectedSeat READ selectedSeat WRITE setSelectedSeat NOTIFY selectedSeatChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged FINAL)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messageChanged FINAL)
    // Why the window's sliders stop short of their range, or why a value they were given was
    // taken back; dockMessageSource names the slider: "screen" or "seat".
    Q_PROPERTY(QString dockMessage READ dockMessage NOTIFY dockMessageChanged FINAL)
    Q_PROPERTY(QString dockMessageSource READ dockMessageSource NOTIFY dockMessageChanged FINAL)
    Q_PROPERTY(QVariantList seatChecks READ seatChecks NOTIFY planChanged FINAL)
    Q_PROPERTY(QVariantList rowRisers READ rowRisers NOTIFY planChanged FINAL)
    Q_PROPERTY(QVariantList summary READ summary NOTIFY planChanged FINAL)
    Q_PROPERTY(QString schroederText READ schroederText NOTIFY planChanged FINAL)
    Q_PROPERTY(QString checksLegend READ checksLegend CONSTANT FINAL)
    // A plan file is being read or written, or the sheet exported: the file actions wait.
    Q_PROPERTY(bool fileBusy READ fileBusy NOTIFY fileBusyChanged FINAL)

public:
    static constexpr const char* kDefaultsKey = "com.korvana.cinequill.room_plan";
    // Where a stored plan that could not be restored is kept, with the time it was set aside
    // appended ("….set_aside.20260101T120000Z").
    static constexpr const char* kSetAsideKeyPrefix = "com.korvana.cinequill.room_plan.set_aside.";
    // "metres" or "feet": the panel's units, kept between runs.
    static constexpr const char* kUnitsKey = "com.korvana.cinequill.plan_units";

    // Keeps the plan in the process's shared local defaults store.
    explicit CinequillPlanPanelModel(QObject* parent = nullptr);
    // Keeps the plan in `defaults` (tests), which must outlive the model.
    explicit CinequillPlanPanelModel(korvana::KorvanaKeyValueStore& defaults, QObject* parent = nullptr);
    ~CinequillPlanPanelModel() override;

    CinequillStore* store() const { return m_store; }
    void setStore(CinequillStore* store);
    bool metric() const { return m_unit == DisplayUnit::Metres; }
    void setMetric(bool metric);
    DisplayUnit unit() const { return m_unit; }
    double lengthStep() const { return lengthStepMetres(m_unit); }
    int revision() const { return m_revision; }
    QStringList groups() const;
    bool speakersCustom() const { return !m_plan.speakers.empty(); }
    // Custom starts from the recommended positions; recommended forgets the custom ones.
    void setSpeakersCustom(bool custom);
    QStringList speakerLayouts() const;
    QString speakerLayout() const;
    // A layout by its name; speakers of one's own follow it (see withSpeakerLayout). A name
    // that is not a layout, or a plan that cannot take it, leaves the plan and says why.
    void setSpeakerLayout(const QString& name);
    bool screenTransparent() const { return m_plan.screen.acousticallyTransparent; }
    void setScreenTransparent(bool transparent);
    int selectedSeat() const;
    void setSelectedSeat(int seat);
    QString message() const { return m_message; }
    bool messageIsError() const { return m_messageIsError; }
    QString dockMessage() const { return m_dockMessage; }
    QString dockMessageSource() const { return m_dockMessageSource; }
    QVariantList seatChecks() const { return m_seatChecks; }
    QVariantList rowRisers() const { return m_rowRisers; }
    QVariantList summary() const { return m_summary; }
    QString schroederText() const;
    QString checksLegend() const;

    const planner::Plan& plan() const { return m_plan; }
    const planner::PlanReport& report() const { return m_report; }
    // Takes the plan when it is valid (and moves the store to its values); false and a message
    // otherwise, the current plan kept.
    bool setPlan(const planner::Plan& plan);

    // A group's fields ({key, label, kind, min, max, decimals, suffix} per row), kept up to
    // date for as long as the model lives; null for a group the plan does not have.
    Q_INVOKABLE cinequill::CinequillPlanFieldList* fieldList(const QString& group);
    // The field's label, or the key for a key that is not a field.
    Q_INVOKABLE QString fieldLabel(const QString& key) const;
    // The value under a key, SI; NaN for an unknown key.
    Q_INVOKABLE double value(const QString& key) const;
    // Sets one value; false (plan kept, message saying why) when the plan cannot take it.
    Q_INVOKABLE bool setValue(const QString& key, double value);
    // Sets one value from what was typed (a length in either unit, or a number); false, with
    // a message, for a text that is not one or a value the plan cannot take.
    Q_INVOKABLE bool setValueText(const QString& key, const QString& text);

    // The part of a window slider's steps, from `from` to `to` in `step`s, the plan can take
    // with everything else as it is: [lowest, highest] in the slider's unit (inches for
    // "screen", feet for "seat"), the store's own value included; empty when none fits.
    Q_INVOKABLE QVariantList storeRange(const QString& slider, double from, double to, double step) const;
    // Says in dockMessage why a slider's value would not fit (nothing when it would).
    Q_INVOKABLE void explainStoreValue(const QString& slider, double value);
    Q_INVOKABLE void clearDockMessage();
    // Sets a row's riser to the height the report says it needs.
    Q_INVOKABLE bool useRiser(int row);

    Q_INVOKABLE QString formatLength(double metres) const { return cinequill::formatLength(metres, m_unit); }
    // A slider's value as its label shows it: "135\"" for "screen"; "12.0'" or "3.66 m" for "seat".
    Q_INVOKABLE QString formatStoreValue(const QString& slider, double value) const;
    Q_INVOKABLE QString formatNumber(double value, int decimals) const { return cinequill::formatNumber(value, decimals); }
    // NaN when the text is not a length / a number.
    Q_INVOKABLE double parseLength(const QString& text) const;
    Q_INVOKABLE double parseNumber(const QString& text) const;

    // Paths for the file dialogs: a name in the folder last used (else the user's documents),
    // a typed path as a file URL ("~/" is the home folder; a bare name goes in that folder; an
    // empty text gives an empty URL), a path's folder as a URL, and a file URL's local path.
    Q_INVOKABLE QString suggestedPath(const QString& name) const;
    Q_INVOKABLE QUrl fileUrl(const QString& typed) const;
    Q_INVOKABLE QUrl folderUrl(const QString& path) const;
    Q_INVOKABLE QString localPath(const QUrl& file) const { return file.toLocalFile(); }

    // Each starts its file work and returns true, or returns false (message saying why) when
    // no file is given or other file work is still running.
    Q_INVOKABLE bool savePlan(const QUrl& file);
    Q_INVOKABLE bool openPlan(const QUrl& file);
    Q_INVOKABLE bool exportSheet(const QUrl& file);
    // The drawing for CAD (DXF, millimetres), the sheet's plan view as SVG (in the panel's units,
    // at the sheet's scale for the locale's paper) and the room as a glTF model (.glb).
    Q_INVOKABLE bool exportDxf(const QUrl& file);
    Q_INVOKABLE bool exportSvg(const QUrl& file);
    Q_INVOKABLE bool exportModel(const QUrl& file);
    bool fileBusy() const { return m_fileBusy; }

signals:
    void storeChanged();
    void unitsChanged();
    void planChanged();
    void fieldsChanged();
    void messageChanged();
    void fileBusyChanged();
    // The file work started last is done; the message says how it went.
    void fileWorkFinished(bool succeeded);
    void dockMessageChanged();
    void selectedSeatChanged();

private:
    void restore();
    // Moves the stored plan out of the way under a set-aside key and says why it was not used.
    void setAsideStoredPlan(const QString& why);
    // Marks file work as running (false, with a message, when some already is).
    bool beginFileWork(const QString& path, const QString& doing);
    void endFileWork(bool succeeded, const QString& path, const QString& message);
    // Validates, then takes the plan, recomputes, notifies and schedules the write. A refusal
    // names `touched`, the label of what the person changed.
    bool apply(const planner::Plan& candidate, bool pushToStore, const QString& touched = {});
    void pushToStore();
    void pullFromStore();
    // The plan with a slider's value in it ("screen" in inches, "seat" in feet).
    planner::Plan withStoreValue(const QString& slider, double value) const;
    void sayAtDock(const QString& slider, const QString& text);
    void updateFieldLists();
    void rebuildRows();
    void persistNow();
    void say(const QString& text, bool isError);
    // Starts writing the plan to a file on a worker with write(plan, path), which gives why not
    // or nothing; the path's kind is checked first (a FIFO would never give the writer back).
    using PlanWriter = std::function<std::optional<std::string>(const planner::Plan&, const std::string&)>;
    bool exportWith(const QUrl& file, const QString& doing, PlanWriter write);
    // The folder last used, else the user's documents, else the home folder.
    QString dialogFolder() const;

    korvana::KorvanaKeyValueStore* m_defaults;
    QPointer<CinequillStore> m_store;
    planner::Plan m_plan;
    planner::PlanReport m_report;
    DisplayUnit m_unit;
    int m_revision = 0;
    bool m_pushing = false;   // pushToStore is running
    bool m_restored = false;  // the plan came from the defaults store: it wins over the store's values
    QString m_message;
    bool m_messageIsError = false;
    QVariantList m_seatChecks;
    QVariantList m_rowRisers;
    QVariantList m_summary;
    int m_selectedSeat = -1;
    QString m_dockMessage;
    QString m_dockMessageSource;
    QTimer m_persistTimer;
    QString m_lastFolder;  // of the last file saved, opened or exported
    bool m_fileBusy = false;
    bool m_keepStoredPlan = false;  // a stored plan that could not be restored, until it is set aside
    QFuture<bool> m_settingAside;    // moving it out of the way, on a worker
    std::map<QString, std::unique_ptr<CinequillPlanFieldList>> m_fieldLists;
};

}  // namespace cinequill
