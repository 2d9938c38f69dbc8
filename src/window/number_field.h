#pragma once
// Number fields of the main window: what may be typed into them, their range in the
// tooltip, and a long value shown from its start.
//
// A number field takes only digits (and one decimal point where the number may have
// a fraction) up to its maximum: letters, signs and a value above the range cannot be
// typed at all. A value below the minimum may stand while it is being typed ("0" on
// the way to "0.15"), since more digits can still bring it into the range. A decimal
// comma, as a Russian keyboard gives it, becomes the point.
//
// Text put in by the program (the settings file, a computed size) is not checked as it
// is set; a command that hands a field's number on checks it first (CheckNumberField).

#include <QString>
#include <QValidator>

class QLineEdit;

namespace pyrolux {

struct TNumberRange {
    long double Minimum = 0;
    long double Maximum = 0;
    bool Integer = true;
    // The minimum itself is not allowed (a dot size must be above 0).
    bool MinimumExcluded = false;

    bool Contains(long double value) const {
        return value <= Maximum && (MinimumExcluded ? value > Minimum : value >= Minimum);
    }
};

class TNumberValidator final : public QValidator {
public:
    TNumberValidator(TNumberRange range, QObject* parent);

    State validate(QString& input, int& pos) const override;
    // Makes an integer below the minimum the minimum; a decimal comma becomes the point.
    void fixup(QString& input) const override;

    const TNumberRange& Range() const { return range_; }

private:
    TNumberRange range_;
};

// The field's caption in the messages and the tooltip, in Russian and English.
struct TFieldCaption {
    const char* Russian;
    const char* English;
};

// Makes the field a number field of the range: the validator, the range in the
// tooltip, and the start of its text in view whenever the program sets it.
void MakeNumberField(QLineEdit* field, TNumberRange range, TFieldCaption caption);

// The range of a number field, as its tooltip states it ("от 0 до 9999").
QString RangeText(const TNumberRange& range, bool english);

// Checks a number field's text before a command hands the number on: a text that is
// no number of the field's kind raises "'%s' is not a valid integer value" (or "...
// floating point value"), a number outside the range raises a message that names the
// field and its range. A field that is no number field passes.
void CheckNumberField(const QLineEdit* field, bool english);

}  // namespace pyrolux
