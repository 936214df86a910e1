// A keystroke's cost in the source editor.
//
// BM_RecolourKeystroke: one keystroke in the middle of a 20,000-line unit
// (about 1 MB), with the colouring (1) and without it (0), a letter typed
// into an identifier and a "(*" that turns the rest of the unit into a comment (whose rest is coloured
// from the event loop, outside the measurement).
// BM_RecolourRest: that rest, all 20,000 lines.
// BM_TypeInEditor: a key press through the whole editor (the widget, the
// colouring and the edit buffer) in the middle of files of 100 KB to 100 MB.
// BM_KeystrokeRepaint: a key press in the middle of the 20,000-line unit and
// the repaint it asks for, through a bare QPlainTextEdit (0) and the editor (1).

#include "host/model/BufferOptions.h"
#include "host/model/SourceEditor.h"
#include "host/ui/EditorTab.h"
#include "host/ui/PascalHighlighter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

// A unit of about Bytes bytes in lines of about 50 characters.
std::string MakeUnit(size_t Bytes) {
    const char* body[] = {
        "    Total := Total + Items[I].Count * $10; // add\r\n",
        "    if Name = 'Interface' then Exit(1.5e3);  { x }\r\n",
        "  for I := 0 to High(Items) do begin Inc(N); end;\r\n",
        "  {$IFDEF DEBUG} WriteLn('Total: ', Total); {$ENDIF}\r\n",
    };
    // The widest line is not the one typed in: when the widest line gets
    // narrower, the toolkit's layout looks at every line for the next widest.
    std::string text = "unit Big; " + std::string(100, '-') +
                       "\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nprocedure Run;\r\nbegin\r\n";
    for (size_t i = 0; text.size() < Bytes; ++i) text += body[i % 4];
    return text + "end;\r\n\r\nend.\r\n";
}

void BM_RecolourKeystroke(benchmark::State& State) {
    bool colour = State.range(0) != 0, opensComment = State.range(1) != 0;
    QTextDocument document;
    document.setUndoRedoEnabled(false);  // as in the editor, whose undo is the buffer's
    document.setDocumentLayout(new ColouredTextLayout(&document));
    document.setPlainText(EditorTab::ShownText(MakeUnit(1'040'000)));
    PascalHighlighter* highlighter = colour ? new PascalHighlighter(&document) : nullptr;
    if (highlighter) highlighter->Finish();
    State.counters["lines"] = document.blockCount();
    QTextBlock line = document.findBlockByNumber(document.blockCount() / 2);
    int at = line.position() + 6;
    bool typed = false;
    for (auto _ : State) {
        QTextCursor cursor(&document);
        cursor.setPosition(at);
        if (typed) {
            cursor.setPosition(at + (opensComment ? 2 : 1), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else {
            cursor.insertText(opensComment ? "(*" : "x");
        }
        typed = !typed;
        if (highlighter && highlighter->Waiting()) {
            State.PauseTiming();
            highlighter->Finish();
            State.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RecolourKeystroke)
    ->ArgNames({"colour", "opens_comment"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_RecolourRest(benchmark::State& State) {
    QTextDocument document;
    document.setUndoRedoEnabled(false);  // as in the editor, whose undo is the buffer's
    document.setDocumentLayout(new ColouredTextLayout(&document));
    document.setPlainText(EditorTab::ShownText(MakeUnit(1'040'000)));
    auto* highlighter = new PascalHighlighter(&document);
    highlighter->Finish();
    bool typed = false;
    for (auto _ : State) {
        QTextCursor cursor(&document);
        cursor.setPosition(0);
        if (typed) {
            cursor.setPosition(2, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else {
            cursor.insertText("(*");
        }
        typed = !typed;
        highlighter->Finish();
    }
}
BENCHMARK(BM_RecolourRest)->Unit(benchmark::kMillisecond);

// One editor for each size, loaded once: loading 100 MB takes seconds.
struct TEditorFixture {
    InterfacePtr<TSourceEditor> Editor;
    std::unique_ptr<EditorTab> Tab;
};

// Emptied by main while the application still exists: widgets must not outlive it.
std::map<size_t, TEditorFixture> Editors;

TEditorFixture& EditorOf(size_t Bytes) {
    TEditorFixture& fixture = Editors[Bytes];
    if (!fixture.Tab) {
        fixture.Editor = InterfacePtr<TSourceEditor>(new TSourceEditor(
            nullptr, "/nowhere/Big.pas", MakeUnit(Bytes), InterfacePtr<IOTABufferOptions>(new TBufferOptions)));
        fixture.Tab = std::make_unique<EditorTab>(fixture.Editor);
        fixture.Tab->resize(900, 700);
        fixture.Tab->show();
        fixture.Tab->SetCursor(fixture.Tab->document()->blockCount() / 2, 7);
        fixture.Tab->Highlighter()->Finish();
        QApplication::processEvents();
    }
    return fixture;
}

void BM_TypeInEditor(benchmark::State& State) {
    TEditorFixture& fixture = EditorOf(size_t(State.range(0)));
    EditorTab& tab = *fixture.Tab;
    bool typed = false;
    for (auto _ : State) {
        QKeyEvent press(QEvent::KeyPress, typed ? Qt::Key_Backspace : Qt::Key_X, Qt::NoModifier,
                        typed ? QString() : QStringLiteral("x"));
        QApplication::sendEvent(&tab, &press);
        typed = !typed;
    }
    State.counters["buffer_bytes"] = fixture.Editor->EditText().Length();
    if (fixture.Editor->EditText().Substr(0, 4) != "unit") State.SkipWithError("the buffer lost its text");
}
BENCHMARK(BM_TypeInEditor)
    ->ArgName("bytes")
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(100'000'000)
    ->Unit(benchmark::kMicrosecond);

// Counts the paints of the text area, so that a run which paints nothing shows.
class TPaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) ++Paints;
        return QObject::eventFilter(Watched, Event);
    }
};

// The peer: the same text in a bare QPlainTextEdit with the editor's font, no wrapping
// and no undo of the document's own, as the editor has them.
struct TBareFixture {
    std::unique_ptr<QPlainTextEdit> Edit;
};

void BM_KeystrokeRepaint(benchmark::State& State) {
    const bool editor = State.range(0) != 0;
    TEditorFixture tabFixture;
    TBareFixture bareFixture;
    QPlainTextEdit* edit;
    if (editor) {
        tabFixture.Editor = InterfacePtr<TSourceEditor>(new TSourceEditor(
            nullptr, "/nowhere/Big.pas", MakeUnit(1'040'000), InterfacePtr<IOTABufferOptions>(new TBufferOptions)));
        tabFixture.Tab = std::make_unique<EditorTab>(tabFixture.Editor);
        edit = tabFixture.Tab.get();
    } else {
        bareFixture.Edit = std::make_unique<QPlainTextEdit>();
        edit = bareFixture.Edit.get();
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        edit->setFont(font);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setTabStopDistance(edit->fontMetrics().horizontalAdvance(' ') * 8);
        edit->setPlainText(EditorTab::ShownText(MakeUnit(1'040'000)));
        edit->document()->setUndoRedoEnabled(false);
    }
    edit->resize(900, 700);
    edit->show();
    QTextCursor cursor(edit->document()->findBlockByNumber(edit->document()->blockCount() / 2));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 6);
    edit->setTextCursor(cursor);
    edit->centerCursor();
    if (editor) tabFixture.Tab->Highlighter()->Finish();
    QApplication::processEvents();
    TPaintCounter counter;
    edit->viewport()->installEventFilter(&counter);
    bool typed = false;
    double painting = 0;
    for (auto _ : State) {
        QKeyEvent press(QEvent::KeyPress, typed ? Qt::Key_Backspace : Qt::Key_X, Qt::NoModifier,
                        typed ? QString() : QStringLiteral("x"));
        QApplication::sendEvent(edit, &press);
        typed = !typed;
        const auto sent = std::chrono::steady_clock::now();
        // Paints what the key left to repaint, as the event loop does after it.
        QApplication::processEvents();
        painting += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent).count();
    }
    edit->viewport()->removeEventFilter(&counter);
    State.counters["lines"] = edit->document()->blockCount();
    State.counters["paints_per_key"] = double(counter.Paints) / double(State.iterations());
    State.counters["repaint_us"] = painting / double(State.iterations());
    if (counter.Paints == 0) State.SkipWithError("nothing was painted");
}
BENCHMARK(BM_KeystrokeRepaint)->ArgName("editor")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Editors.clear();
    return 0;
}
