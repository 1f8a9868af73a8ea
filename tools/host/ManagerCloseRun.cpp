/*
 * Opens the manager window from the editor, clicks through it until a box with the given title
 * appears, then closes the editor and reports which of the two windows remain. The run is a state
 * machine: poll does one short step of the current stage, and next names the stage to follow and
 * the delay before it. ManagerSession supplies the window searches, the grabs and the queue of
 * pointer inputs. A run ends through fail or finish.
 */
#include "tools/host/ManagerCloseRun.h"

#include "tools/host/ManagerSession.h"
#include "tools/host/TopWindows.h"

namespace
{
class ManagerCloseRun final : public ManagerSession
{
public:
    ManagerCloseRun (const HostOptions& optionsToUse, RunFinished onFinishedToUse)
        : ManagerSession (optionsToUse, std::move (onFinishedToUse))
    {
    }

    ~ManagerCloseRun() override { shot.deleteFile(); }

private:
    // The stages run in this order, except that settleAfterClick leads back to click while points
    // remain. After the last click, sendClick goes straight to awaitBox.
    enum class Stage
    {
        openManager,
        findManager,
        settleManager,
        click,
        movePointer,
        sendClick,
        settleAfterClick,
        awaitBox,
        awaitGone
    };

    void next (Stage s, int delayMs)
    {
        // The comparison has to come before stage is overwritten: it tells pollAgain whether a new
        // stage begins or the same one is tried again.
        pollAgain (delayMs, s != stage);
        stage = s;
    }

    void poll() override
    {
        juce::String error, method, output;

        switch (stage)
        {
            case Stage::openManager:
                if (! clickEditor (method, error))
                    return fail (error);
                return next (Stage::findManager, 50);

            case Stage::findManager:
                // False with an empty error means that the window is not there yet, which is worth
                // another try until the time is up. A text in error ends the run at once.
                if (! findManager (error))
                {
                    if (error.isNotEmpty() || timedOut())
                        return fail ("No window \"Preset Manager\" appeared after the click" + (error.isNotEmpty() ? ": " + error : juce::String()));
                    return next (Stage::findManager, 100);
                }
                return next (Stage::settleManager, 100);

            case Stage::settleManager:
            case Stage::settleAfterClick:
            {
                // Each click but the last changes the window (a row opens,
                // closes or is selected); the next one waits until it has
                // settled, so that it lands on the rows as they are then.
                const auto settled = grabSettled (shot, error);
                if (error.isNotEmpty())
                    return fail (error);

                // A window that has not yet reacted to the click looks settled too, so after a
                // click the picture must also differ from the one taken before it.
                if (! settled || (stage == Stage::settleAfterClick && sameImage (lastGrab(), beforeClick)))
                {
                    if (timedOut())
                        return fail ("The manager window did not change and settle after click " + juce::String (clickIndex));
                    return next (stage, 100);
                }
                return next (Stage::click, 1);
            }

            case Stage::click:
            {
                // Kept before the grabs are forgotten, because settleAfterClick compares against
                // this picture.
                beforeClick = lastGrab();
                forgetGrabs();

                if (! raiseManager (error))
                    return fail (error);

                queueInputs (pointerTo (toScreen (options.managerClicks[(size_t) clickIndex])));
                return next (Stage::movePointer, 20);
            }

            case Stage::movePointer:
                // One input goes out per poll, 20 ms apart, and the pointer check below waits
                // until the queue is empty.
                if (inputsPending())
                {
                    if (! sendNextInput (error))
                        return fail (error);
                    return next (Stage::movePointer, 20);
                }

                // The press goes where the X server has the pointer: it waits
                // until that is the manager's window, raised again meanwhile.
                if (! managerUnderPointer (error))
                {
                    if (error.isNotEmpty())
                        return fail (error);
                    if (timedOut())
                        return fail ("The manager window was not under the pointer for click " + juce::String (clickIndex + 1));
                    if (! raiseManager (error))
                        return fail (error);
                    return next (Stage::movePointer, 100);
                }

                queueInputs ({ "mousedown 1", "mouseup 1" });
                return next (Stage::sendClick, 20);

            case Stage::sendClick:
                if (inputsPending())
                {
                    if (! sendNextInput (error))
                        return fail (error);
                    return next (Stage::sendClick, 20);
                }

                ++clickIndex;
                // With two clicks, clickIndex is 1 after the first, so the run settles and clicks
                // again. After the second it is 2, and the wait for the box begins.
                return next (clickIndex < (int) options.managerClicks.size() ? Stage::settleAfterClick : Stage::awaitBox, 50);

            case Stage::awaitBox:
            {
                juce::Rectangle<int> area;
                juce::String id;
                if (! findWindow (options.boxTitle, area, id, error))
                {
                    if (error.isNotEmpty() || timedOut())
                        return fail ("No window \"" + options.boxTitle + "\" appeared after the last click" + (error.isNotEmpty() ? ": " + error : juce::String()));
                    return next (Stage::awaitBox, 100);
                }

                // Recorded before the editor closes, as the box may be gone afterwards.
                getResult().setProperty ("box", describeWindow (id, area));

                // The host closes the editor as it does when the user closes
                // its window; the instance, and the process, stay.
                closeEditor();
                getResult().setProperty ("editorClosed", true);
                return next (Stage::awaitGone, 50);
            }

            case Stage::awaitGone:
            {
                juce::Rectangle<int> area;
                juce::String id, boxError, managerError;
                // Each search has its own error text, so the second cannot hide a failure of the
                // first. The area and id are not used here.
                const auto boxLeft = findWindow (options.boxTitle, area, id, boxError);
                const auto managerLeft = findWindow ("Preset Manager", area, id, managerError);

                if (boxError.isNotEmpty() || managerError.isNotEmpty())
                    return fail (boxError.isNotEmpty() ? boxError : managerError);

                // Running out of time is a result here, not a failure: the run finishes and
                // reports false for whatever is still on screen.
                if ((boxLeft || managerLeft) && ! timedOut())
                    return next (Stage::awaitGone, 100);

                getResult().setProperty ("boxGone", ! boxLeft);
                getResult().setProperty ("managerGone", ! managerLeft);
                getResult().setProperty ("instanceAlive", hasInstance());
                return finish();
            }
        }
    }

    Stage stage = Stage::openManager;
    // Counts the clicks already sent, which is also the index of the next one. It goes up only
    // after the button's release has been sent.
    int clickIndex = 0;
    juce::Image beforeClick;
    const juce::File shot { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quillmar-manager-close", ".png") };
};
} // namespace

// The shared_ptr<void> still runs the destructor of ManagerCloseRun, so dropping the last
// reference also deletes the temporary grab.
std::shared_ptr<void> startManagerCloseRun (const HostOptions& options, std::function<void (const juce::var&, int)> onFinished)
{
    auto run = std::make_shared<ManagerCloseRun> (options, std::move (onFinished));
    run->start();
    return run;
}
