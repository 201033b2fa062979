#include "classroom.h"
#include "textfit.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>

namespace {

const Question kChoice{QStringLiteral("Capitale d'Italia?"),
                       {QStringLiteral("Milano"), QStringLiteral("Roma"), QStringLiteral("Napoli")},
                       QStringLiteral("2")};

const QString kWord = QString::fromLatin1(Classroom::kUnlockWord);

// The window's own controls (not the parts of a control).
QList<QWidget*> controls(TestForm* f) {
    return f->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// As much as the window fits on the screen, in both directions, and never
// smaller than it is laid out.
TEST(FullScreenTest, ScaleFollowsTheScreen) {
    const QSize window = TestForm::baseSize();
    ASSERT_EQ(window, QSize(603, 467));
    const struct {
        QSize screen;
        double scale;
    } cases[] = {
        {{1920, 1080}, 1080.0 / 467}, // the height limits a wide screen
        {{1280, 1024}, 1280.0 / 603}, // the width limits a squarer one
        {{1024, 768}, 768.0 / 467},
        {{3840, 2160}, 2160.0 / 467},
        {{1080, 1920}, 1080.0 / 603}, // portrait
        {{603, 467}, 1.0},            // just the window
        {{640, 400}, 1.0},            // too small: never below its size
        {{320, 240}, 1.0},
        {{0, 0}, 1.0}, // no screen known
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(c.screen.width()).arg(c.screen.height()).toStdString());
        EXPECT_DOUBLE_EQ(TestForm::fullScreenScale(c.screen, window), c.scale);
    }
}

// Laid out for a screen, the controls keep their places relative to each
// other, centred, none on another or off the screen, every caption whole in
// fonts grown with the controls.
TEST(FullScreenTest, ControlsGrowCentredWithoutOverlapOrCuts) {
    Classroom room;
    TestForm* f = room.form();
    f->label2()->setText(QStringLiteral("Capitale d'Italia?"));
    f->text5()->setText(QStringLiteral("-0,5"));
    const QList<QWidget*> all = controls(f);
    QHash<QWidget*, QRect> base;
    for (QWidget* w : all)
        base.insert(w, w->geometry());
    const QFont baseFont = child<QLabel>(f, "Label1")->font();
    const QStringList cutAtBase = cutTexts(f);

    f->setFullScreenTest(true);
    for (const QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080),
                               QSize(1080, 1920), QSize(3840, 2160)}) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        f->arrangeFor(screen);
        const double k = f->scale();
        EXPECT_DOUBLE_EQ(k, TestForm::fullScreenScale(screen, TestForm::baseSize()));
        // Centred: as much room left as right, above as below.
        QRect used;
        for (QWidget* w : all)
            used |= w->geometry();
        QRect baseUsed;
        for (QWidget* w : all)
            baseUsed |= base[w];
        const int left = used.left() - qRound(baseUsed.left() * k);
        const int top = used.top() - qRound(baseUsed.top() * k);
        EXPECT_NEAR(left, (screen.width() - TestForm::baseSize().width() * k) / 2, 1);
        EXPECT_NEAR(top, (screen.height() - TestForm::baseSize().height() * k) / 2, 1);
        for (QWidget* a : all) {
            EXPECT_TRUE(QRect(QPoint(), screen).contains(a->geometry()))
                << a->objectName().toStdString();
            EXPECT_NEAR(a->width(), base[a].width() * k, 1) << a->objectName().toStdString();
            EXPECT_NEAR(a->height(), base[a].height() * k, 1) << a->objectName().toStdString();
            for (QWidget* b : all) {
                if (a < b && !base[a].intersects(base[b])) {
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                        << a->objectName().toStdString() << " " << b->objectName().toStdString();
                }
            }
        }
        EXPECT_DOUBLE_EQ(child<QLabel>(f, "Label1")->font().pointSizeF(),
                         baseFont.pointSizeF() * k);
        EXPECT_EQ(cutTexts(f), cutAtBase);
        EXPECT_TRUE(cutAtBase.isEmpty()) << cutAtBase.join(u'\n').toStdString();
    }
    // Off again: the window as laid out.
    f->setFullScreenTest(false);
    EXPECT_EQ(f->scale(), 1.0);
    for (QWidget* w : all)
        EXPECT_EQ(w->geometry(), base[w]) << w->objectName().toStdString();
    EXPECT_EQ(child<QLabel>(f, "Label1")->font(), baseFont);
}

// With the setting on the test window fills the screen above the others,
// and so do the picture and the hint it opens; off, it is as it always was.
TEST(FullScreenTest, TheTestWindowFillsTheScreenOnlyWhenTheSettingIsOn) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        Classroom room;
        Question withHelp = kChoice;
        withHelp.hint = QStringLiteral("Sul Tevere");
        room.bank({withHelp});
        room.options({kSelfLearning});
        if (on)
            room.app().forms().parametri()->fullScreenBox()->click();
        EXPECT_EQ(room.state().FullScreenTest, on);
        room.ui().answers = {true}; // the hint's cost accepted
        Student student(room);
        student
            .then(act::check(
                [&](TestForm* f) {
                    EXPECT_EQ(f->isFullScreen(), on);
                    EXPECT_EQ(f->windowFlags().testFlag(Qt::WindowStaysOnTopHint), on);
                    if (on) {
                        EXPECT_EQ(f->geometry(), f->screen()->geometry());
                        EXPECT_GT(f->scale(), 1.0);
                    } else {
                        EXPECT_EQ(f->size(), TestForm::baseSize());
                        EXPECT_EQ(f->scale(), 1.0);
                    }
                },
                act::hint()))
            .then([on](QWidget* w) {
                EXPECT_EQ(w->objectName(), "SuggForm");
                EXPECT_EQ(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint), on);
                act::closeWindow()(w);
            })
            .then(act::choose(2));
        student.sit();
        EXPECT_EQ(room.state().CorrectCount, 1);
    }
}

// The close box and Alt+F4 of a full-screen test ask for the unlock word:
// cancelled, empty or wrong, the test goes on; right, it ends as "&F I N E"
// ends it, the question on screen not answered.
TEST(FullScreenTest, CloseEndsTheTestOnlyWithTheUnlockWord) {
    Classroom room;
    room.bank({kChoice, kChoice});
    room.options({kShowCorrect});
    room.state().FullScreenTest = true;
    room.ui().inputs = {std::nullopt, QString(), QStringLiteral("zz"), kWord, kWord};
    Student student(room);
    student.then(act::choose(2)).then(act::ok()).then([&](QWidget* w) {
        TestForm* f = asForm(w);
        ASSERT_TRUE(f);
        f->option1(1)->click();
        for (int i = 0; i < 3; ++i) {
            f->close();
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(room.state().EndTestRequested, 0);
        }
        EXPECT_EQ(room.ui().messages(), QStringList{"Parola di sblocco errata"});
        const int asked = int(room.ui().calls.size());
        f->close();
        EXPECT_EQ(room.ui().calls.size(), asked + 1); // the word, no more
        EXPECT_FALSE(f->isVisible());
    });
    student.sit();
    const SharedState& s = room.state();
    EXPECT_EQ(s.CorrectCount, 1);   // the first question only
    EXPECT_EQ(s.GivenAnswer[2], 0); // chosen, never confirmed
    int words = 0;
    for (const FakeUi::Call& c : room.ui().calls) {
        if (c.kind == "input") {
            ++words;
            EXPECT_TRUE(c.hidden) << c.text.toStdString();
        }
    }
    EXPECT_EQ(words, 5); // four at the close box, one at the end of the test
}

// Without the setting the close box does nothing, as it always did.
TEST(FullScreenTest, WithoutTheSettingCloseAsksNothing) {
    Classroom room;
    room.bank({kChoice});
    Student student(room);
    student.then([&](QWidget* w) {
        TestForm* f = asForm(w);
        ASSERT_TRUE(f);
        f->close();
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(room.ui().calls.isEmpty());
        act::choose(2)(w);
    });
    student.sit();
    EXPECT_EQ(room.state().CorrectCount, 1);
}
