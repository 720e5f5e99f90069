// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFont>
#include <QMetaProperty>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <vector>

#include "i18n/translation.h"

namespace tintwell {
namespace {

// TranslateForm takes a child as the marker only when it is a TGnuGettextMarker and also carries
// this object name; a marker of that type under any other name is not found.
constexpr const char* kMarkerName = "GNUgettextMarker";

// The properties that are names, not texts: never translated, wherever they occur.
bool IsIgnoredProperty(const char* name) { return qstrcmp(name, "objectName") == 0; }

// One property as it was before translation, kept so that Restore can write it back. Object is a
// QPointer, so a record whose object has since been destroyed reads null and is skipped. For
// FontFamily, Value holds the whole font as read, not only its family.
struct TUntranslated {
    enum class TKind { Text, Lines, FontFamily };
    QPointer<QObject> Object;
    QByteArray Property;
    TKind Kind;
    QVariant Value;
    // A widget that inherited its font before translation gets the inheritance back on restore.
    bool InheritedFont = false;
};

// Owned by the translated component: the language it is in and every text as it was designed.
class TGnuGettextMarker : public QObject {
public:
    explicit TGnuGettextMarker(QObject* owner) : QObject(owner) { setObjectName(kMarkerName); }
    std::string Language;
    std::vector<TUntranslated> Untranslated;
};

// TranslateText may raise EGnuGettextError. The exception passes through the walk to
// TranslateForm's catch, which ends the walk there.
QString Translated(const QString& text) { return TranslateText(text); }

void TranslateProperty(QObject& object, const QMetaProperty& property, std::vector<TUntranslated>& records) {
    const QVariant value = property.read(&object);
    switch (property.metaType().id()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.isEmpty())
            return;
        // The record is pushed before the translation is tried. A text whose translation raises is
        // therefore still listed, and restoring it writes back the unchanged value.
        records.push_back({&object, property.name(), TUntranslated::TKind::Text, value});
        if (const QString translation = Translated(text); translation != text)
            property.write(&object, translation);
        return;
    }
    case QMetaType::QStringList: {
        const QStringList lines = value.toStringList();
        if (lines.isEmpty())
            return;
        // A non-empty list is recorded even when none of its lines changes. Empty lines are left
        // alone, like empty texts.
        records.push_back({&object, property.name(), TUntranslated::TKind::Lines, value});
        QStringList translated = lines;
        for (QString& line : translated)
            if (!line.isEmpty())
                line = Translated(line);
        if (translated != lines)
            property.write(&object, translated);
        return;
    }
    case QMetaType::QFont: {
        const QFont font = value.value<QFont>();
        const QString family = font.family();
        if (family.isEmpty())
            return;
        const QString translation = Translated(family);
        // A font is a value: writing it back, even unchanged, would stop a widget inheriting its
        // parent's font. Only a family the catalogue really changes is written.
        if (translation == family)
            return;
        auto* widget = qobject_cast<QWidget*>(&object);
        // Any object that is not a widget counts as not inheriting its font.
        const bool inherited = widget && !widget->testAttribute(Qt::WA_SetFont);
        records.push_back({&object, property.name(), TUntranslated::TKind::FontFamily, value, inherited});
        // For an inherited font, the written font starts from a default QFont rather than the
        // resolved font that was read. Only the translated family is set in it, not every
        // attribute of the parent's font.
        QFont changed = inherited ? QFont() : font;
        changed.setFamily(translation);
        property.write(&object, changed);
        return;
    }
    default: return;
    }
}

// Only properties that can be both read and written are considered, and objectName never is.
void TranslateObject(QObject& object, std::vector<TUntranslated>& records) {
    const QMetaObject* meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isReadable() && property.isWritable() && !IsIgnoredProperty(property.name()))
            TranslateProperty(object, property, records);
    }
}

// The walk is breadth-first. visited keeps any object reached twice, such as an action that is
// both a child and a widget's action, from being translated twice, which would record an already
// translated text as the original. Markers are never walked.
void TranslateTree(QObject& root, std::vector<TUntranslated>& records) {
    std::vector<QObject*> work{&root};
    QSet<QObject*> visited{&root};
    const auto join = [&](QObject* object) {
        if (object && !dynamic_cast<TGnuGettextMarker*>(object) && !visited.contains(object)) {
            visited.insert(object);
            work.push_back(object);
        }
    };
    // The loop goes by index because work grows while it runs; push_back would invalidate an
    // iterator.
    for (std::size_t next = 0; next < work.size(); ++next) {
        QObject* object = work[next];
        TranslateObject(*object, records);
        for (QObject* child : object->children())
            join(child);
        if (auto* widget = qobject_cast<QWidget*>(object))
            for (QAction* action : widget->actions())
                join(action);
    }
}

void Restore(const std::vector<TUntranslated>& records) {
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (!it->Object)
            continue;
        auto* widget = qobject_cast<QWidget*>(it->Object.data());
        // An inherited font is not written back as the recorded value, since writing a font would
        // pin it. A default QFont gives it back its inheritance. A FontFamily record on a
        // non-widget falls through to setProperty.
        if (it->Kind == TUntranslated::TKind::FontFamily && it->InheritedFont && widget)
            widget->setFont(QFont()); // an empty resolve mask: inherit again
        else
            it->Object->setProperty(it->Property.constData(), it->Value);
    }
}

} // namespace

// Only direct children are searched; when several qualify, the last one wins.
void TranslateForm(QObject& component) {
    TGnuGettextMarker* marker = nullptr;
    for (QObject* child : component.children())
        if (auto* candidate = dynamic_cast<TGnuGettextMarker*>(child);
            candidate && child->objectName() == kMarkerName)
            marker = candidate;
    const std::string language = CurrentLanguage();
    // A second call in the same language returns at once, so texts are never translated twice.
    if (marker && marker->Language == language)
        return;
    try {
        if (marker) {
            // Restoring first means the new walk records and translates the designed texts, not
            // the previous language's.
            Restore(marker->Untranslated);
            marker->Untranslated.clear();
        } else {
            marker = new TGnuGettextMarker(nullptr);
        }
        // The language is set before the walk. After a walk that failed, a later call in the same
        // language therefore does nothing.
        marker->Language = language;
        TranslateTree(component, marker->Untranslated);
    } catch (...) {
        // Never fails: whatever was translated before the error stays translated.
    }
    // Reached after an error too, so a new marker with the records of a partial walk is still
    // attached and a later call can restore them.
    if (marker && !marker->parent())
        marker->setParent(&component);
}

} // namespace tintwell
