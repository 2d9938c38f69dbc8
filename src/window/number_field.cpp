#include "window/number_field.h"

#include <memory>
#include <utility>

#include <QLineEdit>
#include <QVariant>

#include "core/error.h"
#include "core/numbers.h"

namespace pyrolux {
namespace {

constexpr const char* kCaptionRussian = "pyroluxCaptionRussian";
constexpr const char* kCaptionEnglish = "pyroluxCaptionEnglish";

// The digits of the text with at most one point (none in an integer field); false for
// anything else, a sign or a blank included.
bool NumberShape(const QString& text, bool integer) {
    bool point = false;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') continue;
        if (c == u'.' && !integer && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

// "012" and "00.5": a zero that more digits cannot follow.
bool LeadingZero(const QString& text) {
    return text.size() > 1 && text[0] == u'0' && text[1] != u'.';
}

QString Number(long double value) { return QString::fromStdString(FloatToStr(value)); }

const TNumberValidator* ValidatorOf(const QLineEdit* field) {
    return dynamic_cast<const TNumberValidator*>(field->validator());
}

}  // namespace

TNumberValidator::TNumberValidator(TNumberRange range, QObject* parent)
    : QValidator(parent), range_(range) {}

QValidator::State TNumberValidator::validate(QString& input, int&) const {
    if (!range_.Integer) input.replace(u',', u'.');
    if (!NumberShape(input, range_.Integer) || LeadingZero(input)) return Invalid;
    if (input.isEmpty() || input == u".") return Intermediate;
    const long double value = StrToFloatExt(input.toStdString());
    if (value > range_.Maximum) return Invalid;
    if (range_.Contains(value)) return Acceptable;
    // Below the minimum: more digits may still bring it up, unless it is a lone zero
    // that no digit may follow, or every longer number would lie above the maximum.
    if (range_.Integer && (input == u"0" || value * 10 > range_.Maximum)) return Invalid;
    return Intermediate;
}

void TNumberValidator::fixup(QString& input) const {
    if (!range_.Integer) input.replace(u',', u'.');
    if (!range_.Integer || input.isEmpty() || !NumberShape(input, true)) return;
    if (StrToFloatExt(input.toStdString()) < range_.Minimum) input = Number(range_.Minimum);
}

QString RangeText(const TNumberRange& range, bool english) {
    if (range.MinimumExcluded)
        return english ? QStringLiteral("greater than %1, up to %2")
                             .arg(Number(range.Minimum), Number(range.Maximum))
                       : QStringLiteral("больше %1, до %2")
                             .arg(Number(range.Minimum), Number(range.Maximum));
    return english
               ? QStringLiteral("from %1 to %2").arg(Number(range.Minimum), Number(range.Maximum))
               : QStringLiteral("от %1 до %2").arg(Number(range.Minimum), Number(range.Maximum));
}

void MakeNumberField(QLineEdit* field, TNumberRange range, TFieldCaption caption) {
    field->setValidator(new TNumberValidator(range, field));
    field->setProperty(kCaptionRussian, QString::fromUtf8(caption.Russian));
    field->setProperty(kCaptionEnglish, QString::fromUtf8(caption.English));
    const QString kind = range.Integer ? QStringLiteral("целое число") : QStringLiteral("число");
    field->setToolTip(QStringLiteral("%1: %2 %3")
                          .arg(QString::fromUtf8(caption.Russian), kind, RangeText(range, false)));
    // A value set by the program (a long dpi figure, say) shows from its start, not
    // its end; what the user types scrolls as usual.
    // (Typing emits textEdited just before textChanged; setText only textChanged.)
    auto typed = std::make_shared<bool>(false);
    QObject::connect(field, &QLineEdit::textEdited, field, [typed] { *typed = true; });
    QObject::connect(field, &QLineEdit::textChanged, field, [field, typed] {
        if (!std::exchange(*typed, false)) field->setCursorPosition(0);
    });
}

void CheckNumberField(const QLineEdit* field, bool english) {
    const TNumberValidator* validator = ValidatorOf(field);
    if (!validator) return;
    const TNumberRange& range = validator->Range();
    const QString text = field->text();
    if (text.isEmpty() || text == u"." || !NumberShape(text, range.Integer))
        throw Error("'" + text.toStdString() + "' is not a valid " +
                    (range.Integer ? "integer" : "floating point") + " value");
    if (range.Contains(StrToFloatExt(text.toStdString()))) return;
    const QString caption = field->property(english ? kCaptionEnglish : kCaptionRussian).toString();
    const QString message = english ? QStringLiteral("The value %1 of \"%2\" must be %3.")
                                    : QStringLiteral("Значение %1 поля \"%2\" должно быть %3.");
    throw Error(message.arg(text, caption, RangeText(range, english)).toStdString());
}

}  // namespace pyrolux
