// Undo and redo of the pictures: "Отменить" and "Повторить" at the top of the menu
// "Редактировать". Each command that changes the source or the work picture calls
// RememberStep before its change; the history (tools/history.h) keeps the states, and
// this file makes them from the window and puts them back into it: both pictures, the
// size fields, the picture file that "Вернуть оригинал" reads, and which picture each
// pixel accessor was attached to. The memory budget of the history is a setting.

#include <new>
#include <string>

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>

#include "core/inifile.h"
#include "core/numbers.h"
#include "window/form1.h"
#include "window/status_line.h"

namespace pyrolux {
namespace {

// The budget in the program's own section of the settings file, in megabytes.
constexpr const char* kHistorySection = "History";
constexpr const char* kBudgetKey = "memory_mb";
constexpr std::int32_t kDefaultBudgetMb = 1024;
constexpr std::uint64_t kMegabyte = 1024ull * 1024;

TAttachedTo AttachedTo(const TQuickPixels* pixels, const TSharedState& shared) {
    if (!pixels || pixels->BitsPerPixel == 0) return TAttachedTo::None;
    if (pixels->Bitmap == &shared.SourceBitmap) return TAttachedTo::Source;
    if (pixels->Bitmap == &shared.WorkBitmap) return TAttachedTo::Work;
    return TAttachedTo::None;
}

}  // namespace

void TForm1::CreateHistoryCommands() {
    QAction* first = N17->actions().isEmpty() ? nullptr : N17->actions().front();
    Undo1 = new QAction(QStringLiteral("Отменить"), this);
    Undo1->setObjectName("Undo1");
    Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    Redo1 = new QAction(QStringLiteral("Повторить"), this);
    Redo1->setObjectName("Redo1");
    Redo1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    N17->insertAction(first, Undo1);
    N17->insertAction(first, Redo1);
    N17->insertSeparator(first);
    connect(Undo1, &QAction::triggered, this, [this] { Command([this] { UndoClick(); }); });
    connect(Redo1, &QAction::triggered, this, [this] { Command([this] { RedoClick(); }); });
    ShowHistoryCommands();
}

void TForm1::ReadHistorySettings(const TIniFile& ini) {
    const std::int32_t mb = ini.ReadInteger(kHistorySection, kBudgetKey, kDefaultBudgetMb);
    History.SetBudget(static_cast<std::uint64_t>(mb < 0 ? 0 : mb) * kMegabyte);
}

void TForm1::WriteHistorySettings(TIniFile& ini) const {
    ini.WriteInteger(kHistorySection, kBudgetKey,
                     static_cast<std::int32_t>(History.Budget() / kMegabyte));
}

TPictureState TForm1::CaptureState() const {
    TPictureState state = CapturePictures(Shared.SourceBitmap, Shared.WorkBitmap);
    state.Fields = {edt2->text().toStdString(), edt3->text().toStdString(),
                    edt5->text().toStdString(), edt6->text().toStdString(),
                    CurrentPictureFile.string()};
    state.SourcePixels = AttachedTo(Shared.SourcePixels.get(), Shared);
    state.WorkPixels = AttachedTo(Shared.WorkPixels.get(), Shared);
    return state;
}

// The state now, with the pictures moved out of the window rather than copied; PutState
// puts a state (this one or another) back.
TPictureState TForm1::TakeState() {
    TPictureState state;
    state.Fields = {edt2->text().toStdString(), edt3->text().toStdString(),
                    edt5->text().toStdString(), edt6->text().toStdString(),
                    CurrentPictureFile.string()};
    state.SourcePixels = AttachedTo(Shared.SourcePixels.get(), Shared);
    state.WorkPixels = AttachedTo(Shared.WorkPixels.get(), Shared);
    state.WorkIsSource = SamePicture(Shared.SourceBitmap, Shared.WorkBitmap);
    state.Source.Swap(Shared.SourceBitmap);
    if (!state.WorkIsSource) state.Work.Swap(Shared.WorkBitmap);
    return state;
}

void TForm1::PutState(TPictureState& state) {
    Shared.SourceBitmap.Swap(state.Source);
    if (state.WorkIsSource) Shared.WorkBitmap = Shared.SourceBitmap;
    else Shared.WorkBitmap.Swap(state.Work);
    if (state.Fields.size() == 5) {
        edt2->setText(QString::fromStdString(state.Fields[0]));
        edt3->setText(QString::fromStdString(state.Fields[1]));
        edt5->setText(QString::fromStdString(state.Fields[2]));
        edt6->setText(QString::fromStdString(state.Fields[3]));
        CurrentPictureFile = state.Fields[4];
    }
    auto attach = [this](TQuickPixels& pixels, TAttachedTo to) {
        if (to == TAttachedTo::Source) AttachPixels(pixels, Shared.SourceBitmap);
        if (to == TAttachedTo::Work) AttachPixels(pixels, Shared.WorkBitmap);
    };
    attach(*Shared.SourcePixels, state.SourcePixels);
    attach(*Shared.WorkPixels, state.WorkPixels);
    // The vignette's sliders follow the source picture's height, quietly: a slider moved
    // down must not recompute the vignette into the work picture just brought back.
    {
        const QSignalBlocker quiet4(trckbr4);
        const QSignalBlocker quiet5(trckbr5);
        LimitVignetteSliders();
    }
    VignetteLabels(true, true);
}

void TForm1::RememberStep(const char* name) {
    try {
        const int dropped = History.Remember(name, CaptureState());
        if (dropped > 0)
            stat1->SetPanelText(
                0, "Отмена: самые старые шаги забыты (" + IntToStr(dropped) +
                       "), история держит не больше " +
                       IntToStr(static_cast<std::int64_t>(History.Budget() / kMegabyte)) + " МБ");
    } catch (const std::bad_alloc&) {
        // No memory for the copy: the command still runs, without a way back.
        History.Clear();
        stat1->SetPanelText(0, "Отмена: не хватило памяти, история очищена");
    }
    ShowHistoryCommands();
}

// A recompute still waiting for a slider (the vignette's, the dot correction's) would
// land on the pictures brought back: the vignette's runs now, before the state is taken,
// the dot correction's is dropped.
void TForm1::SettleWaitingRecomputes() {
    VignetteFlush();
    sliderMoves_.Drop();
}

void TForm1::UndoClick() {
    if (!History.CanUndo()) return;
    SettleWaitingRecomputes();
    TPictureState state = TakeState();
    const bool undone = History.Undo(state);
    PutState(state);
    redraw(Shared.WorkBitmap);
    if (undone) stat1->SetPanelText(0, "Отменено: " + History.RedoName());
    ShowHistoryCommands();
}

void TForm1::RedoClick() {
    if (!History.CanRedo()) return;
    SettleWaitingRecomputes();
    const std::string name = History.RedoName();
    TPictureState state = TakeState();
    const bool redone = History.Redo(state);
    PutState(state);
    redraw(Shared.WorkBitmap);
    if (redone) stat1->SetPanelText(0, "Повторено: " + name);
    ShowHistoryCommands();
}

void TForm1::ShowHistoryCommands() {
    Undo1->setEnabled(History.CanUndo());
    Redo1->setEnabled(History.CanRedo());
}

}  // namespace pyrolux
