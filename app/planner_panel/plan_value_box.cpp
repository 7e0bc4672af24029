// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_value_box.h"

#include "planner_panel/plan_value_box_accessible.h"

#include <QAccessible>

#include <algorithm>
#include <cmath>

namespace cinequill {

namespace {

double roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

}  // namespace

CinequillPlanValueBox::CinequillPlanValueBox(QQuickItem* parent) : QQuickItem(parent)
{
    installPlanValueBoxAccessibility();
    setFlag(ItemIsFocusScope);
    setActiveFocusOnTab(true);
}

void CinequillPlanValueBox::setPlanModel(CinequillPlanPanelModel* model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &CinequillPlanPanelModel::planChanged, this, &CinequillPlanValueBox::planChanged);
        connect(m_model, &CinequillPlanPanelModel::fieldsChanged, this, &CinequillPlanValueBox::readField);
    }
    readField();
    emit planModelChanged();
}

void CinequillPlanValueBox::setKey(const QString& key)
{
    if (m_key == key)
        return;
    m_key = key;
    readField();
    emit keyChanged();
}

void CinequillPlanValueBox::setEditor(QQuickItem* editor)
{
    if (m_editor == editor)
        return;
    m_editor = editor;
    if (isComponentComplete())
        hideEditorFromScreenReaders();
    emit editorChanged();
}

void CinequillPlanValueBox::componentComplete()
{
    QQuickItem::componentComplete();
    hideEditorFromScreenReaders();
}

void CinequillPlanValueBox::hideEditorFromScreenReaders()
{
    // A text field announces itself to a listening screen reader as it is built, before QML
    // marks it ignored; the interface made then would report its focus as a nameless text
    // field's. Thrown away now, none is made again for the ignored field.
    if (!m_editor || !QAccessible::isActive())
        return;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_editor))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void CinequillPlanValueBox::readField()
{
    m_field = m_model ? findField(m_model->plan(), m_key) : std::nullopt;
    emit fieldChanged();
    planChanged();
}

void CinequillPlanValueBox::planChanged()
{
    // A range can follow the plan (a speaker's follows the room).
    std::optional<PlanField> field = m_model ? findField(m_model->plan(), m_key) : std::nullopt;
    if (field.has_value() != m_field.has_value() || (field && (field->min != m_field->min || field->max != m_field->max))) {
        m_field = std::move(field);
        emit fieldChanged();
    }
    const QString now = text();
    if (now == m_lastText)
        return;
    const QString before = m_lastText;
    m_lastText = now;
    emit valueChanged();
    if (QAccessible::isActive() && window()) {
        QAccessibleValueChangeEvent value(this, this->value());
        QAccessible::updateAccessibility(&value);
        QAccessibleTextUpdateEvent textUpdate(this, 0, before, now);
        QAccessible::updateAccessibility(&textUpdate);
        QAccessibleEvent description(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&description);
    }
}

void CinequillPlanValueBox::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    // The keyboard focus sits in the box's text field, which a screen reader does not see:
    // the box itself is what gets the focus for it.
    if (change == ItemActiveFocusHasChanged && QAccessible::isActive()) {
        QAccessible::State focused;
        focused.focused = true;
        QAccessibleStateChangeEvent state(this, focused);
        QAccessible::updateAccessibility(&state);
        if (data.boolValue) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}

double CinequillPlanValueBox::shown(double si) const
{
    if (!isLength())
        return m_field ? roundTo(si, m_field->decimals) : si;
    const DisplayUnit unit = m_model ? m_model->unit() : DisplayUnit::Metres;
    const int steps = lengthToSteps(si, unit);
    return unit == DisplayUnit::Metres ? steps / 100.0 : steps / 24.0;
}

double CinequillPlanValueBox::stored(double shownValue) const
{
    if (!isLength())
        return m_field ? roundTo(shownValue, m_field->decimals) : shownValue;
    const DisplayUnit unit = m_model ? m_model->unit() : DisplayUnit::Metres;
    const double metres = unit == DisplayUnit::Metres ? shownValue : shownValue * kMetresPerFoot;
    return stepsToLength(lengthToSteps(metres, unit), unit);
}

double CinequillPlanValueBox::value() const
{
    if (!m_model || !m_field)
        return 0.0;
    return shown(m_model->value(m_key));
}

double CinequillPlanValueBox::minimumValue() const
{
    return m_field ? shown(m_field->min) : 0.0;
}

double CinequillPlanValueBox::maximumValue() const
{
    return m_field ? shown(m_field->max) : 0.0;
}

double CinequillPlanValueBox::stepSize() const
{
    if (!m_field)
        return 1.0;
    if (!isLength())
        return std::pow(10.0, -m_field->decimals);
    return m_model && m_model->unit() == DisplayUnit::FeetInches ? 1.0 / 24.0 : 0.01;
}

bool CinequillPlanValueBox::setValue(double value)
{
    if (!m_model || !m_field || !std::isfinite(value))
        return false;
    const double held = std::clamp(value, minimumValue(), maximumValue());
    const double si = stored(held);
    if (si == m_model->value(m_key))
        return true;
    return m_model->setValue(m_key, si);
}

bool CinequillPlanValueBox::stepBy(int steps)
{
    if (!m_field)
        return false;
    return setValue(value() + steps * stepSize());
}

bool CinequillPlanValueBox::setText(const QString& text)
{
    return m_model && m_model->setValueText(m_key, text);
}

QString CinequillPlanValueBox::text() const
{
    if (!m_model || !m_field)
        return {};
    const double si = m_model->value(m_key);
    if (isLength())
        return m_model->formatLength(si);
    return formatNumber(si, m_field->decimals) + (m_field->suffix.isEmpty() ? QString() : QLatin1Char(' ') + m_field->suffix);
}

QString CinequillPlanValueBox::spokenText() const
{
    if (!m_model || !m_field)
        return {};
    const double si = m_model->value(m_key);
    if (isLength())
        return spokenLength(si, m_model->unit());
    return spokenNumber(formatNumber(si, m_field->decimals), m_field->suffix);
}

QString spokenNumber(const QString& number, const QString& suffix)
{
    static const std::pair<const char*, const char*> words[] = {
        {"in", "inches"}, {"lm", "lumens"},  {"°", "degrees"}, {"%", "percent"}, {"dB", "decibels"},
        {"fL", "foot-lamberts"}, {"s", "seconds"}, {": 1", "to 1"},
    };
    if (suffix.isEmpty())
        return number;
    for (const auto& [short_, long_] : words) {
        if (suffix == QString::fromUtf8(short_))
            return number + QLatin1Char(' ') + QString::fromUtf8(long_);
    }
    return number + QLatin1Char(' ') + suffix;
}

QString spokenLength(double metres, DisplayUnit unit)
{
    const int steps = lengthToSteps(metres, unit);
    if (unit == DisplayUnit::Metres)
        return formatNumber(steps / 100.0, 2) + QStringLiteral(" metres");
    const QString sign = steps < 0 ? QStringLiteral("minus ") : QString();
    const int halfInches = std::abs(steps);
    const int feet = halfInches / 24;
    const int restHalves = halfInches % 24;
    const QString inches = QString::number(restHalves / 2) + (restHalves % 2 ? QStringLiteral(".5") : QString());
    const QString inchWord = restHalves == 2 ? QStringLiteral(" inch") : QStringLiteral(" inches");
    if (feet == 0)
        return sign + inches + inchWord;
    const QString feetText = QString::number(feet) + (feet == 1 ? QStringLiteral(" foot") : QStringLiteral(" feet"));
    if (restHalves == 0)
        return sign + feetText;
    return sign + feetText + QLatin1Char(' ') + inches + inchWord;
}

}  // namespace cinequill
