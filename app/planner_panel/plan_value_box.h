// SPDX-License-Identifier: GPL-3.0-or-later
//
// CinequillPlanValueBox: the value of one field of the plan, as the panel's spin box shows it
// and as a screen reader reads and sets it. The plan holds SI values; the box speaks the
// panel's units: lengths in metres (steps of a centimetre) or in feet (steps of half an inch,
// shown as feet and inches), other numbers in their own unit (steps of their last decimal).
// Its accessible interface is a spin box with that value and range, the shown text as its text
// and the value in words as its description, so setting the value over AT-SPI is setting the
// field. PlanValueBox.qml puts the text field and the arrows on it.
//
//   CinequillPlanValueBox { planModel: model; key: "room.lengthM" }
//   // metres: value 7.40, text "7.40 m", spokenText "7.40 metres", range 1 to 40, step 0.01
#pragma once

#include "planner_panel/plan_fields.h"
#include "planner_panel/plan_panel_model.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace cinequill {

class CinequillPlanValueBox : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(cinequill::CinequillPlanPanelModel* planModel READ planModel WRITE setPlanModel NOTIFY planModelChanged FINAL)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged FINAL)
    Q_PROPERTY(QString label READ label NOTIFY fieldChanged FINAL)
    // In the unit shown: metres, feet, or the field's own.
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged FINAL)
    Q_PROPERTY(double minimumValue READ minimumValue NOTIFY fieldChanged FINAL)
    Q_PROPERTY(double maximumValue READ maximumValue NOTIFY fieldChanged FINAL)
    Q_PROPERTY(double stepSize READ stepSize NOTIFY fieldChanged FINAL)
    // "7.40 m", "24' 3.5\"", "135 in"
    Q_PROPERTY(QString text READ text NOTIFY valueChanged FINAL)
    // "7.40 metres", "24 feet 3.5 inches", "135 inches"
    Q_PROPERTY(QString spokenText READ spokenText NOTIFY valueChanged FINAL)
    // The text field typed into, which holds the keyboard focus for the box. The box speaks for
    // it: a screen reader sees the box get the focus, never a nameless text field.
    Q_PROPERTY(QQuickItem* editor READ editor WRITE setEditor NOTIFY editorChanged FINAL)

public:
    explicit CinequillPlanValueBox(QQuickItem* parent = nullptr);

    CinequillPlanPanelModel* planModel() const { return m_model; }
    void setPlanModel(CinequillPlanPanelModel* model);
    QString key() const { return m_key; }
    void setKey(const QString& key);
    QQuickItem* editor() const { return m_editor; }
    void setEditor(QQuickItem* editor);
    QString label() const { return m_field ? m_field->label : m_key; }

    double value() const;
    // Takes a value in the unit shown, to the box's step; false (the plan's value kept, the
    // panel's message saying why) when the plan cannot take it.
    Q_INVOKABLE bool setValue(double value);
    double minimumValue() const;
    double maximumValue() const;
    double stepSize() const;
    QString text() const;
    QString spokenText() const;

    // Moves the value by whole steps (Up/Down, Page Up/Page Down, the arrows), held to the range.
    Q_INVOKABLE bool stepBy(int steps);
    // Takes what was typed: a length in either unit, or a number.
    Q_INVOKABLE bool setText(const QString& text);

signals:
    void planModelChanged();
    void keyChanged();
    void fieldChanged();
    void valueChanged();
    void editorChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void componentComplete() override;

private:
    void readField();
    void planChanged();
    void hideEditorFromScreenReaders();
    bool isLength() const { return m_field && m_field->isLength; }
    // From SI to the unit shown, and back.
    double shown(double si) const;
    double stored(double shownValue) const;

    QPointer<CinequillPlanPanelModel> m_model;
    QString m_key;
    QPointer<QQuickItem> m_editor;
    std::optional<PlanField> m_field;
    QString m_lastText;  // what the box showed before the last change, for the screen reader
};

// A number and its unit as a screen reader should say them: "135 inches", "1.78 to 1".
QString spokenNumber(const QString& number, const QString& suffix);
// A length as a screen reader should say it: "7.40 metres", "24 feet 3.5 inches".
QString spokenLength(double metres, DisplayUnit unit);

}  // namespace cinequill
