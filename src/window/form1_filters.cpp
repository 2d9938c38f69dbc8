// The filters of the menu "Инструменты" and Apply. A filter reads the source picture
// and writes its result into the work picture, which the view shows: a preview that
// the next filter replaces, since each starts again from the source. Apply makes the
// result the new source picture, and a few filters commit their result at once.

#include <QGroupBox>
#include <QLabel>
#include <QSlider>

#include "core/numbers.h"
#include "filters/dither.h"
#include "filters/dot_picture.h"
#include "filters/gamma.h"
#include "filters/kernel_dots.h"
#include "filters/mark_edges.h"
#include "filters/mosaic.h"
#include "filters/ordered_diffusion.h"
#include "filters/ordered_threshold.h"
#include "filters/random_diffusion.h"
#include "filters/random_threshold.h"
#include "filters/scatter.h"
#include "filters/threshold.h"
#include "window/dialogs.h"
#include "window/form1.h"

namespace pyrolux {

namespace {

// The work picture, at 24 bits while `work` runs, back at 32 afterwards.
template <typename Work>
void At24(TBitmap& picture, Work work) {
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    work(picture);
    picture.SetPixelFormat(TPixelFormat::pf32bit);
}

// A label of the panel: the language pack's word, or the built-in one while the pack's
// text is empty, then the number and "%".
QString PercentLabel(const std::string& packWord, const char* builtIn, int number) {
    const QString word =
        packWord.empty() ? QString::fromUtf8(builtIn) : QString::fromStdString(packWord);
    return QStringLiteral("%1 %2%").arg(word).arg(number);
}

}  // namespace

void TForm1::btn2Click() {
    RememberStep("Черно-белое");
    BlackAndWhite(Shared.SourceBitmap, Shared.WorkBitmap);
    redraw(Shared.WorkBitmap);
}

void TForm1::btn3Click() {
    RememberStep("Точечный Floyd-Steinberg");
    DitherToDots(Shared.SourceBitmap, Shared.WorkBitmap);
    redraw(Shared.WorkBitmap);
}

void TForm1::btn4Click() {
    RememberStep("Применить");
    // Copies are deep, so after this one the two pictures are equal and independent.
    Shared.SourceBitmap = Shared.WorkBitmap;
    AttachPixels(*Shared.SourcePixels, Shared.SourceBitmap);
    redraw(Shared.SourceBitmap);
}

void TForm1::N5Click() { btn3Click(); }

void TForm1::N9Click() { btn2Click(); }

void TForm1::CommitWork() {
    Shared.SourceBitmap = Shared.WorkBitmap;
    AttachPixels(*Shared.SourcePixels, Shared.SourceBitmap);
    redraw(Shared.WorkBitmap);
}

// ---- the dot-correction panel -----------------------------------------------------

void TForm1::N44Click() {
    RememberStep("Точками с коррекцией");
    Shared.DotCorrectionGrey = false;
    grp10->show();
    grp10->raise();
    trckbr9Change();
}

void TForm1::N22Click() {
    RememberStep("Оттенки серого");
    Shared.DotCorrectionGrey = true;
    grp10->show();
    grp10->raise();
    trckbr9Change();
}

TToneCorrection TForm1::SliderCorrection() const {
    return {trckbr9->value(), trckbr10->value(), trckbr11->value()};
}

void TForm1::trckbr9Change() {
    sliderMoves_.Drop();  // this recompute shows the newest positions already
    RecomputeDotCorrection(SliderCorrection());
}

void TForm1::RecomputeDotCorrection(const TToneCorrection& correction) {
    // Always from the source picture, so the corrections never accumulate.
    dotCorrection_.Recompute(Shared.SourceBitmap, correction, Shared.DotCorrectionGrey,
                             Shared.WorkBitmap);
    redraw(Shared.WorkBitmap);
    ShowCorrectionLabels(correction);
}

void TForm1::ShowCorrectionLabels(const TToneCorrection& correction) {
    // The brightness runs -200..200 and shows as -100% .. 100%, truncated toward zero.
    lbl6->setText(PercentLabel(Shared.LangText[0], "Яркость", correction.brightness * 100 / 200));
    lbl7->setText(PercentLabel(Shared.LangText[1], "Контрастность", correction.contrast));
    lbl14->setText(PercentLabel(Shared.LangText[2], "Резкость", correction.sharpness));
}

void TForm1::btn61Click() {
    sliderMoves_.Drop();
    grp10->hide();
}

void TForm1::btn62Click() {
    sliderMoves_.Drop();  // a slider move still waiting must not bring the preview back
    grp10->hide();
    RememberStep("Отмена коррекции");
    Shared.WorkBitmap = Shared.SourceBitmap;
    redraw(Shared.WorkBitmap);
}

// ---- the threshold and diffusion patterns: previews -------------------------------

void TForm1::N6Click() {
    RememberStep("Точечный мутно");
    RandomThreshold(Shared.SourceBitmap, Shared.WorkBitmap, Shared.Random);
    redraw(Shared.WorkBitmap);
}

void TForm1::N7Click() {
    RememberStep("Точечный разброс");
    RandomDiffusion(Shared.SourceBitmap, Shared.WorkBitmap, Shared.Random);
    redraw(Shared.WorkBitmap);
}

void TForm1::N11Click() {
    RememberStep("Крестик 1");
    OrderedThreshold(Shared.SourceBitmap, Shared.WorkBitmap, TCrossPattern::Cross2);
    redraw(Shared.WorkBitmap);
}

void TForm1::N21Click() {
    RememberStep("Крестик 2");
    OrderedThreshold(Shared.SourceBitmap, Shared.WorkBitmap, TCrossPattern::Cross3);
    redraw(Shared.WorkBitmap);
}

void TForm1::N31Click() {
    RememberStep("Крестик 3");
    OrderedThreshold(Shared.SourceBitmap, Shared.WorkBitmap, TCrossPattern::Cross4);
    redraw(Shared.WorkBitmap);
}

void TForm1::N41Click() {
    RememberStep("Крестик 4");
    OrderedDiffusion(Shared.SourceBitmap, Shared.WorkBitmap);
    redraw(Shared.WorkBitmap);
}

// ---- the effects that commit at once -----------------------------------------------

void TForm1::N15Click() {
    RememberStep("Слабый разброс");
    Shared.WorkBitmap = Shared.SourceBitmap;
    At24(Shared.WorkBitmap, [&](TBitmap& p) { ScatterPixels(p, 2, 2, clWhite, Shared.Random); });
    CommitWork();
}

void TForm1::N16Click() {
    RememberStep("Мутное стекло");
    Shared.WorkBitmap = Shared.SourceBitmap;
    At24(Shared.WorkBitmap, [&](TBitmap& p) { ScatterPixels(p, 5, 5, clWhite, Shared.Random); });
    CommitWork();
}

void TForm1::N18Click() {
    RememberStep("Мозайка");
    Shared.WorkBitmap = Shared.SourceBitmap;
    At24(Shared.WorkBitmap, [](TBitmap& p) { Mosaic(p, 6, 6); });
    CommitWork();
}

void TForm1::N28Click() {
    RememberStep("Точечная картина");
    // Works on the picture as shown, which may itself be a preview: run twice, it
    // stacks. The pre-processed picture becomes the source, its dots the preview.
    PrepareDotPicture(Shared.WorkBitmap);
    Shared.SourceBitmap = Shared.WorkBitmap;
    AttachPixels(*Shared.SourcePixels, Shared.SourceBitmap);
    btn3Click();
    redraw(Shared.WorkBitmap);
}

void TForm1::N110Click() {
    const std::optional<std::string> answer =
        Environment.Dialogs.InputBox("Pyrolux", "0-черный, 255-белый -цвет.", "");
    // Cancelling gives an empty answer, as an empty field does.
    const std::optional<std::uint8_t> level = EdgeLevelFromAnswer(answer.value_or(""));
    if (!level) return;
    RememberStep("Найти границы");
    At24(Shared.WorkBitmap, [&](TBitmap& p) { MarkEdges(p, *level); });
    CommitWork();
}

// ---- "Ещё фильтры" -----------------------------------------------------------------

namespace {

void GammaThenKernel(TSharedState& shared, double gamma, TDotKernel kind) {
    if (gamma == 1) {
        KernelDots(shared.SourceBitmap, shared.WorkBitmap, kind);
        return;
    }
    TBitmap lifted = shared.SourceBitmap;
    AdjustGamma(lifted, gamma);
    KernelDots(lifted, shared.WorkBitmap, kind);
}

}  // namespace

void TForm1::N46Click() {
    RememberStep("Точечный Atkinson");
    GammaThenKernel(Shared, DotGamma, TDotKernel::Atkinson);
    redraw(Shared.WorkBitmap);
}

void TForm1::N47Click() {
    RememberStep("Точечный Jarvis-Judice-Ninke");
    GammaThenKernel(Shared, DotGamma, TDotKernel::JarvisJudiceNinke);
    redraw(Shared.WorkBitmap);
}

void TForm1::N48Click() {
    RememberStep("Точечный Stucki");
    GammaThenKernel(Shared, DotGamma, TDotKernel::Stucki);
    redraw(Shared.WorkBitmap);
}

void TForm1::N49Click() {
    RememberStep("Точечный Sierra");
    GammaThenKernel(Shared, DotGamma, TDotKernel::Sierra);
    redraw(Shared.WorkBitmap);
}

void TForm1::N50Click() {
    const std::optional<std::string> answer = Environment.Dialogs.InputBox(
        "Pyrolux",
        EnglishTexts() ? "Gamma before dots (0.2 to 5, 1 leaves the picture as it is):"
                       : "Гамма перед точками (от 0.2 до 5, 1 - без изменений):",
        FloatToStr(DotGamma));
    if (!answer) return;
    const double gamma = StrToFloat(*answer);  // not a number: the conversion's message
    if (gamma < kMinGamma || gamma > kMaxGamma) {
        Environment.Dialogs.ShowMessage(
            EnglishTexts() ? "The gamma must be from 0.2 to 5." : "Гамма должна быть от 0.2 до 5.",
            TMessageKind::Warning);
        return;
    }
    DotGamma = gamma;
    N50->setText(QString::fromUtf8(EnglishTexts() ? "Gamma before dots: %1..."
                                                  : "Гамма перед точками: %1...")
                     .arg(QString::fromStdString(FloatToStr(gamma))));
}

}  // namespace pyrolux
