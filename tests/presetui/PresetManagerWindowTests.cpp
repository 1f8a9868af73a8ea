// The "Preset Manager" desktop window. Needs a display (the tests run under
// a virtual X server).
#include "ManagerFixture.h"

#include "presetui/PresetBar.h"
#include "presetui/PresetManagerWindow.h"

#include <algorithm>
#include <set>
#include <vector>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

using namespace managertest;

namespace
{
// Outside a JUCE application the framework leaves Xlib's default error
// handler in place, which ends the process on the first error; a virtual X
// server without a window manager lacks atoms (WM_STATE) that the framework
// asks for. The test shrugs such errors off, as the framework's own handler
// does in an application.
void ignoreXErrors()
{
#if JUCE_LINUX
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*)
                 { return 0; });
#endif
}
} // namespace

TEST_F (ManagerTest, WindowHoldsThePanelAndOnlyHidesWhenClosed)
{
    ignoreXErrors();
    PresetManagerWindow window (*processor);
    EXPECT_EQ (window.getName(), "Preset Manager");
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_FALSE (window.isVisible());
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isResizable());
    EXPECT_EQ (window.getBackgroundColour(), juce::Colour (0xff141e2c));

    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 480);
    EXPECT_EQ (constrainer->getMinimumHeight(), 420);
    EXPECT_EQ (constrainer->getMaximumWidth(), 4096);
    EXPECT_EQ (constrainer->getMaximumHeight(), 4096);

    auto* content = window.getPanel();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (window.getContentComponent(), content);
    EXPECT_EQ (content->getWidth(), 560);
    EXPECT_EQ (content->getHeight(), 600);

    // The panel's changes reach the window's owner.
    int changes = 0;
    window.onPresetsChanged = [&changes]
    { ++changes; };
    content->loadPresetAt (1, 0);
    EXPECT_EQ (changes, 1);

    // Showing rebuilds the tree from the library as it is then.
    juce::String error;
    ASSERT_GE (store().createUserBank ("Later", user.get(), error), 0);
    window.setVisible (true);
    EXPECT_EQ (content->tree.getRootItem()->getNumSubItems(), 4);

    // Closing only hides: the panel keeps its search text.
    content->searchBox.setText ("later", true);
    settle();
    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (window.getPanel(), content);
    window.setVisible (true);
    EXPECT_EQ (content->searchBox.getText(), "later");
    EXPECT_EQ (content->tree.getRootItem()->getNumSubItems(), 1);
}

TEST_F (ManagerTest, PresetBarOpensOneManagerWindowAndIsRefreshedByIt)
{
    ignoreXErrors();
    auto bar = std::make_unique<qel::PresetBar> (*processor);
    auto selector = bar->createSelector();
    auto* widget = bar->getSelector();
    ASSERT_NE (widget, nullptr);
    EXPECT_EQ (bar->getManagerWindow(), nullptr);

    // The "P" button, twice: one window, shown; the current preset stays.
    processor->loadPreset (2, 0);
    const auto pressP = [widget]
    { mousetest::click (*widget, widget->getWidth() - 10, 12); };
    pressP();
    auto* window = bar->getManagerWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    pressP();
    EXPECT_EQ (bar->getManagerWindow(), window);
    EXPECT_EQ (processor->getCurrentPresetName(), "Bass");

    // Closed, it is hidden and shown again as it was.
    window->getPanel()->searchBox.setText ("pads", true);
    settle();
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    pressP();
    EXPECT_EQ (bar->getManagerWindow(), window);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getPanel()->searchBox.getText(), "pads");

    // A load in the manager shows in the bar's label at once, not at its next poll.
    window->getPanel()->loadPresetAt (1, 3);
    EXPECT_EQ (widget->getText(), "Warm");

    // The bar closes its window when it goes.
    juce::Component::SafePointer<juce::Component> gone (window);
    bar.reset();
    EXPECT_EQ (gone.getComponent(), nullptr);
}

// The framework's own boxes and the item menu are desktop windows of their
// own. Those the manager of a preset bar opened go with the bar, as when the
// editor that holds it closes, and the answers that arrive afterwards (the
// framework reports a closed box as dismissed) change nothing on disk.
TEST_F (ManagerTest, BoxesAndMenuTheManagerOpenedCloseWithTheBar)
{
    ignoreXErrors();
    setPresetManagerDialogs (nullptr);

    struct Case
    {
        const char* what;
        std::function<void (PresetManagerComponent&)> open;
    };
    const Case cases[] = {
        { "delete confirmation", [] (PresetManagerComponent& p)
          { p.confirmDeletePreset (1, 0, "Init"); } },
        { "delete bank confirmation", [] (PresetManagerComponent& p)
          { p.confirmDeleteBank (2, "Second"); } },
        { "message box", [] (PresetManagerComponent& p)
          { p.showManagerError ("Something went wrong"); } },
        { "New Bank dialog", [] (PresetManagerComponent& p)
          { p.showNewBankDialog(); } },
        { "item menu", [] (PresetManagerComponent& p)
          { p.showItemMenu (p.findBankItem (p.tree.getRootItem(), 1)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto files = snapshotOf (user.get());
        auto bar = std::make_unique<qel::PresetBar> (*processor);
        auto selector = bar->createSelector();
        bar->openPresetManager();
        auto* window = bar->getManagerWindow();
        ASSERT_NE (window, nullptr);
        settle();

        std::set<juce::Component*> before;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            before.insert (desktop.getComponent (i));

        c.open (*window->getPanel());
        settle();

        std::vector<juce::Component::SafePointer<juce::Component>> opened;
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* component = desktop.getComponent (i); before.count (component) == 0 && component->isShowing())
                opened.emplace_back (component);
        ASSERT_FALSE (opened.empty()) << "nothing appeared on the desktop";

        bar.reset();
        selector.reset();
        EXPECT_TRUE (testsupport::waitFor ([&opened]
                                           { return std::all_of (opened.begin(), opened.end(), [] (const auto& w)
                                                                 { return w == nullptr || ! w->isShowing(); }); }))
            << "a window stayed on the desktop after the manager went";
        settle();

        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_TRUE (snapshotOf (user.get()) == files) << "a bank file changed";
        EXPECT_EQ (store().banks.size(), 3);
    }

    setPresetManagerDialogs (&dialogs);
}
