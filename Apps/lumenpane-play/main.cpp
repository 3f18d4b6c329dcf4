// lumenpane-play: plays a video file, a raw clip or the built-in test clip
// through Lumenpane, in a window of its own. See kUsage for the options.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include <Lumenpane/Lumenpane.h>
#include <Lumenpane/platform/FK/PlatformWindowManager.h>
#include <Lumenpane/platform/HST/Notice.h>
#include <Lumenpane/platform/ZL/Messaging.h>
#include <Lumenpane/platform/qrvcore/utility/UTF.h>

#include "CommandLine.h"
#include "Console.h"
#include "MediaFile.h"
#include "MediaTime.h"
#include "PictureFilter.h"
#include "Player.h"
#include "PlayerWindow.h"
#include "ProcessClock.h"
#include "Progress.h"
#include "RawVideoFile.h"
#include "SnapshotName.h"
#include "TestClip.h"
#include "UsageLog.h"
#include "WakeEvent.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

using namespace play;

// The longest wait of one round of Loop. It bounds the delay of work that has no descriptor to
// wake the poll, such as main-thread calls, the title and the time limit.
constexpr int kPollMilliseconds = 50;
constexpr auto kProgressInterval = std::chrono::seconds(1);
// With the spacing below, StableCapture sleeps at most 20 x 25 ms = 500 ms, besides the time the
// captures take.
constexpr int kCaptureAttempts = 20;
constexpr auto kCaptureSpacing = std::chrono::milliseconds(25);
// How far the seek keys move, in seconds.
constexpr double kSeekStep = 5.0;
constexpr double kFarSeekStep = 60.0;

constexpr const char* kServerLost = "the X server connection was lost";

// OnSignal writes to the second end and Loop polls the first. Both stay -1 when no pipe could be
// made, and poll skips negative descriptors.
int gSignalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    // write may be called in a signal handler, unlike most of the library. When the pipe is full
    // the byte is dropped, but the bytes already there keep it readable.
    [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
}

void CatchSignals() {
    // Without a pipe no handler is installed, so the signals keep the action they had and can
    // still end the process.
    if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // Writing to a pipe whose reader has gone now returns an error instead of ending the process
    // before Finish can run.
    signal(SIGPIPE, SIG_IGN);
}

// Returns the failing exit status, so that a caller can print and return in one statement. Finish
// also relies on the result being nonzero.
int Fail(const std::string& line) {
    std::cerr << "lumenpane-play: " << line << std::endl;
    return 1;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The stream the options name, its first picture read, with the filters
// its display matrix and colour tags ask for; null with error set when it
// yields no picture.
std::unique_ptr<FrameSource> OpenSource(const PlayOptions& options, FramePtr& first,
                                        FilterPlan& filters, std::string& error) {
    std::unique_ptr<FrameSource> source;
    int clockwise = 0;
    bool mirrored = false;
    // No file name selects the test clip. It and a raw clip carry no display matrix, so the
    // rotation stays 0 and the mirroring false for them.
    if (options.file.empty()) {
        source = std::make_unique<TestClip>();
    } else if (options.raw) {
        source = RawVideoFile::Open(options.file, *options.raw, error);
    } else if (auto file = MediaFile::Open(options.file, error)) {
        if (options.autorotate) {
            clockwise = file->Clockwise();
            mirrored = file->Mirrored();
        }
        source = std::move(file);
    }
    // Only the two Open calls can leave source null, and they were given error to fill.
    if (!source) return nullptr;
    // The picture read here is gone from the source, so it travels beside it from now on: to the
    // filters if there are any, then through Session to the player.
    const ReadStatus status = source->Read(first);
    if (status != ReadStatus::kFrame) {
        error = status == ReadStatus::kError ? source->ErrorText()
                                             : source->Name() + ": has no pictures";
        return nullptr;
    }
    filters = PlanPictureFilters(FactsOf(*first, clockwise, mirrored));
    if (filters.graph.empty()) return source;
    return FilteredSource::Make(std::move(source), filters, first, error);
}

// The picture's width on the screen, with its pixel aspect.
int ScreenWidthOf(const PictureDescription& picture) {
    // Adding 0.5 rounds to the nearest pixel: 720 pixels with an aspect of 10/11 are 654.5 wide,
    // which gives 655.
    return static_cast<int>(picture.width * picture.aspect.ToDouble() + 0.5);
}

// Installs the usage log and says where it is; the tap reads the mask.
boost::shared_ptr<CapabilityTap> StartUsageLog(const PlayOptions& options) {
    const std::string path =
        options.usageLog.empty() ? DefaultUsageLogPath(EnvironmentValue) : options.usageLog;
    // A folder that cannot be made is reported but does not stop the playing; the logger is still
    // created and installed, as the caller needs the tap.
    if (const std::string problem = MakeParentFolders(path); !problem.empty())
        std::cerr << "lumenpane-play: no usage log at " << path << ": " << problem << "\n";
    auto tap = boost::make_shared<CapabilityTap>(qrvcore::config::CreateFileUsageLogger(path));
    // Play calls this before LP::Initialize, so that records written while the library starts pass
    // through the tap too.
    qrvcore::config::UsageLogger::Install(tap);
    std::cout << "usage log: " << path << std::endl;
    return tap;
}

void ShowNoticesOnStandardError() {
    HST::SetNoticeHandler([](const std::u16string& text, const std::u16string& caption) {
        std::cerr << "notice: " << qrvcore::utility::UTF16to8(caption) << ": "
                  << qrvcore::utility::UTF16to8(text) << std::endl;
    });
}

// The host's own window made known to the frame library, which surfaces
// need, for as long as the object lives.
class RegisteredWindow {
public:
    // The window must outlive this object, because the destructor still hands its handle to the
    // window manager.
    explicit RegisteredWindow(HWND window) : mWindow(window) {
        FK::PlatformWindowManager::Register(mWindow);
    }
    ~RegisteredWindow() { FK::PlatformWindowManager::RemoveDependency(mWindow); }
    RegisteredWindow(const RegisteredWindow&) = delete;
    RegisteredWindow& operator=(const RegisteredWindow&) = delete;

private:
    HWND mWindow;
};

// Everything that lives between the library's start and stop.
class Session {
public:
    // The options, window and tap are kept by reference and must outlive the session. The source
    // and first picture become its own, and the filter plan is copied.
    Session(const PlayOptions& options, std::unique_ptr<FrameSource> source, FramePtr first,
            const FilterPlan& filters, PlayerWindow& window, const CapabilityTap& tap)
        : mOptions(options),
          mSource(std::move(source)),
          mFirst(std::move(first)),
          mFilters(filters),
          mWindow(window),
          mTap(tap) {}

    // Plays until the end, a quit or a lost server; the exit status.
    int Run();
    // The summary line of the run, once Run returned.
    const std::string& Summary() const { return mSummary; }

private:
    bool Prepare(std::string& error);
    // Handles input and progress until something ends the playing.
    void Loop();
    void HandleKey(PlayerKey key);
    void ToggleFullScreen();
    // Shows the position in the window's title when it changed, and the
    // player's notices.
    void ShowPosition();
    void ReadConsole();
    void ReportProgress(bool final);
    int Finish();
    // Writes the window's pixels next to the file (or in the current
    // folder) and prints where.
    void WriteSnapshotKey();
    std::string Describe() const;
    // The capability mask's bits in words, in brackets; empty before the
    // probe's report.
    std::string CapabilityWords() const;
    // What the stream is and what is done to it, for the "playing" line.
    std::string DescribeStream() const;

    const PlayOptions& mOptions;
    std::unique_ptr<FrameSource> mSource;
    // Empty once Prepare has handed the picture to the player.
    FramePtr mFirst;
    const FilterPlan mFilters;
    PlayerWindow& mWindow;
    const CapabilityTap& mTap;
    PictureDescription mPicture;
    FramePlan mPlan;
    // Finish releases both surfaces, since they have to be gone before Play calls LP::Terminate.
    // If Prepare fails, the session's destructor does it, also before that call.
    ZL::InterfaceRef<ISurface> mSurface;
    ZL::InterfaceRef<ISurface> mFullScreen;
    HWND mFullScreenWindow = 0;
    std::string mTitle;
    // Rung by the player's worker when it finishes, so the loop ends at once.
    const WakeEvent mFinished;
    // Declared after the source and mFinished, so it is destroyed before them: its worker reads
    // the one and rings the other.
    std::unique_ptr<Player> mPlayer;
    bool mQuit = false;
    // Turns false at the end of the input or on a read error, and Loop then stops polling it.
    bool mStdinOpen = true;
    bool mFullScreenEnabled = false;
    // Console text whose closing newline has not arrived yet.
    std::string mConsoleInput;
    ProcessTimes mStart;
    // The time and counts of the last report; ReportProgress takes its rates from the difference
    // to them.
    ProcessTimes mLastProgress;
    PlayCounts mLastCounts;
    std::string mSummary;
};

bool Session::Prepare(std::string& error) {
    mSurface = LP::CreateLumenpane(mWindow.Id(), {});
    if (!mSurface) {
        error = "the library made no surface for the window";
        return false;
    }
    // Has to come before the picture is moved into the setup, which leaves mFirst empty.
    mPicture = DescribePicture(*mFirst);
    // Looks for a format that the surface draws and the pictures can be converted to. Without one
    // nothing could be shown, so the run ends here.
    const auto plan = ChooseFramePlan(mPicture, mSurface->GetSupportedPixelFormats());
    if (!plan) {
        error = mSource->Name() + ": the surface draws no format its pictures convert to";
        return false;
    }
    mPlan = *plan;
    // The source learns the chosen plan before the player exists, and so before the player can
    // read any further picture from it.
    mSource->HandOverIn(mPlan);
    PlaySetup setup;
    setup.source = mSource.get();
    setup.first = std::move(mFirst);
    setup.picture = mPicture;
    setup.plan = mPlan;
    // A snapshot run does not need to keep to the clock, so it plays as in fast mode even when
    // that option is not set.
    setup.fast = mOptions.fast || !mOptions.snapshot.empty();
    setup.start = mOptions.start;
    setup.loop = mOptions.loop;
    setup.keepOpen = mOptions.keepOpen;
    // -1 stands for no last picture; with a snapshot asked for, playing is to end at the picture
    // the options name.
    setup.lastPicture = mOptions.snapshot.empty() ? -1 : mOptions.snapshotFrame;
    // Built anew at each call, because the capability mask may still be unknown now and arrive
    // later. The lambda uses this session, which owns the player.
    setup.describe = [this] {
        return Describe() + "\n" + CapabilityWords();
    };
    setup.finished = [this] {
        mFinished.Ring();
    };
    if (!mOptions.drawTimes.empty()) {
        setup.drawTimes = DrawTimes::Open(mOptions.drawTimes, error);
        if (!setup.drawTimes) return false;
    }
    mPlayer = std::make_unique<Player>(std::move(setup), mSurface);
    return true;
}

std::string Session::Describe() const {
    // The mask is negative until a probe record came through the tap, and is shown as unknown
    // until then. 0 is a real mask with no bit set.
    const std::int64_t mask = mTap.CapabilityMask();
    return DescribeFormat(mPlan.target) + (mPlan.convert ? " (converted)" : "") + "  " +
           std::to_string(mPicture.width) + "x" + std::to_string(mPicture.height) +
           "  capability mask " + (mask < 0 ? std::string("unknown") : std::to_string(mask));
}

std::string Session::CapabilityWords() const {
    const std::string words = mTap.CapabilityWords();
    return words.empty() ? std::string() : "(" + words + ")";
}

std::string Session::DescribeStream() const {
    std::string text = mSource->Details();
    // Joins the parts with ", " and skips empty ones, so a source without details does not leave a
    // comma at the front.
    const auto add = [&text](const std::string& part) {
        if (!part.empty()) text += (text.empty() ? "" : ", ") + part;
    };
    add(mFilters.colour);
    if (mPicture.matrix == Matrix::kFCC) add("FCC matrix");
    if (mPicture.matrix == Matrix::kSMPTE240M) add("SMPTE 240M matrix");
    add(mFilters.done);
    return text;
}

int Session::Run() {
    std::string error;
    // A lost connection can be the real cause of a failed preparation, so it is checked first and
    // reported in place of the error.
    if (!Prepare(error)) return Fail(mWindow.CheckConnection() ? error : kServerLost);
    const std::string stream = DescribeStream();
    std::cout << "playing " << mSource->Name() << (stream.empty() ? "" : " (" + stream + ")")
              << ": " << Describe() << " " << CapabilityWords() << std::endl;
    // Taken just before the start, so the first progress rates and the summary do not count the
    // time spent opening and preparing.
    mStart = mLastProgress = NowTimes();
    mPlayer->Start();
    Loop();
    // Reached however the loop ended, so a quit, a signal and the end of the stream all stop the
    // player and fill the summary the same way.
    return Finish();
}

// Each round handles what has come in, then checks the reasons to end, and waits last. A return
// leads to Finish in Run, so nothing is cleaned up here.
void Session::Loop() {
    const auto started = std::chrono::steady_clock::now();
    while (!mQuit) {
        const WindowEvents events = mWindow.TakeEvents();
        if (mWindow.IsConnectionLost()) return;
        for (PlayerKey key : events.keys) HandleKey(key);
        if (events.closeRequested) return;
        if (events.resized) {
            // The surface has to take in the new window size before the redraw, which also
            // repaints a paused picture.
            mSurface->UpdateWindow();
            mPlayer->Redraw();
        }
        // This loop is what runs the calls that other threads queue for the main thread; they
        // would stay queued if it stopped doing so.
        ZL::DrainMainThreadCalls();
        ShowPosition();
        if (mPlayer->IsFinished()) return;
        const auto now = std::chrono::steady_clock::now();
        // A limit of 0 or less means none. It counts wall time from the start of the loop, pauses
        // included.
        if (mOptions.seconds > 0 &&
            now - started >= std::chrono::duration<double>(mOptions.seconds))
            return;
        if (now - mLastProgress.wall >= kProgressInterval) ReportProgress(false);

        // Entries with a negative descriptor are ignored, which covers a missing pipe, closed
        // console input and a missing wake event. The window's entry is there just to end the
        // wait, as the next round takes its events.
        pollfd waits[4] = {{mWindow.Descriptor(), POLLIN, 0},
                           {gSignalPipe[0], POLLIN, 0},
                           {mStdinOpen ? STDIN_FILENO : -1, POLLIN, 0},
                           {mFinished.Descriptor(), POLLIN, 0}};
        // The result can be ignored: after a timeout or an interruption by a signal, revents is
        // still 0 and the loop simply goes round again. The signal's byte is then found by the
        // next poll.
        poll(waits, 4, kPollMilliseconds);
        if (waits[1].revents & POLLIN) return;
        // A closed pipe may report POLLHUP without POLLIN. It must be read as well, so that
        // ReadConsole sees the end and takes it out of the poll.
        if (waits[2].revents & (POLLIN | POLLHUP)) ReadConsole();
    }
}

void Session::HandleKey(PlayerKey key) {
    switch (key) {
        case PlayerKey::kPause:
            return mPlayer->TogglePause();
        case PlayerKey::kStepBack:
            return mPlayer->Step(-1);
        case PlayerKey::kStepForward:
            return mPlayer->Step(1);
        case PlayerKey::kSeekForward:
            return mPlayer->SeekBy(kSeekStep);
        case PlayerKey::kSeekBack:
            return mPlayer->SeekBy(-kSeekStep);
        case PlayerKey::kSeekFarForward:
            return mPlayer->SeekBy(kFarSeekStep);
        case PlayerKey::kSeekFarBack:
            return mPlayer->SeekBy(-kFarSeekStep);
        case PlayerKey::kSeekStart:
            return mPlayer->SeekTo(0.0);
        case PlayerKey::kFullScreen:
            return ToggleFullScreen();
        case PlayerKey::kFirstField:
            // The field keys set a fixed value, so pressing one twice changes nothing, while the
            // overlay keys further down flip theirs.
            return mPlayer->ChangeSettings(
                [](ViewSettings& view) { view.field = LP::kFieldDisplay_FirstField; });
        case PlayerKey::kSecondField:
            return mPlayer->ChangeSettings(
                [](ViewSettings& view) { view.field = LP::kFieldDisplay_SecondField; });
        case PlayerKey::kBothFields:
            return mPlayer->ChangeSettings(
                [](ViewSettings& view) { view.field = LP::kFieldDisplay_BothFields; });
        case PlayerKey::kSafeAreas:
            return mPlayer->ChangeSettings(
                [](ViewSettings& view) { view.safeAreas = !view.safeAreas; });
        case PlayerKey::kGrid:
            return mPlayer->ChangeSettings([](ViewSettings& view) { view.grid = !view.grid; });
        case PlayerKey::kDebugText:
            return mPlayer->ChangeSettings(
                [](ViewSettings& view) { view.debugText = !view.debugText; });
        case PlayerKey::kSnapshot:
            return WriteSnapshotKey();
        case PlayerKey::kQuit:
            // Loop tests this at the top of its next round, so the rest of the current round still
            // runs.
            mQuit = true;
            return;
    }
}

void Session::ToggleFullScreen() {
    if (mFullScreen) {
        if (ZL::InterfaceRef<IFullScreenSurface> shown{mFullScreen}) shown->Hide();
        // Needs the window's handle, so it comes before the handle is set to 0.
        mWindow.ForgetKeys(mFullScreenWindow);
        mFullScreen = {};
        mFullScreenWindow = 0;
        // From here on the player draws to its own window again.
        mPlayer->SetTarget(mSurface);
        return;
    }
    // Done at the first switch to full screen and not repeated, so runs that stay in the window do
    // without it.
    if (!mFullScreenEnabled) {
        LP::EnableFullScreenDisplays();
        mFullScreenEnabled = true;
    }
    // A negative index, for no monitor found, becomes 0, the first monitor.
    const int monitor = std::max(0, LP::FindNearestMonitorIndex(mWindow.Id()));
    // The call also fills in mFullScreenWindow, which the key handling below and the later switch
    // back use.
    mFullScreen = LP::CreateFullScreenLumenpane(monitor, {}, mFullScreenWindow);
    // Without a window manager the full-screen window, over the player's,
    // gets the keys; the player reads them there too.
    mWindow.WatchKeys(mFullScreenWindow);
    if (ZL::InterfaceRef<IFullScreenSurface> shown{mFullScreen}) shown->Show();
    mPlayer->SetTarget(mFullScreen);
}

void Session::ShowPosition() {
    // Notices are printed first, so they come out even while there is no position to show.
    if (const std::string notice = mPlayer->TakeNotice(); !notice.empty())
        std::cout << notice << std::endl;
    const std::optional<PlayPosition> position = mPlayer->Position();
    if (!position) return;
    const std::string title =
        "lumenpane-play: " + mSource->Name() + "  " +
        PositionText(position->seconds, mPlayer->Duration(), position->number);
    // This runs in each round of Loop, many times a second, and the test spares the server a
    // request when the text is the same.
    if (title == mTitle) return;
    mTitle = title;
    mWindow.SetTitle(title);
}

void Session::ReadConsole() {
    char buffer[4096];
    // One read per round cannot block, as poll has just reported the input. Anything beyond 4096
    // bytes keeps it readable for the next round.
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    // Both the end of the input and an error close the console. Left in the poll, an ended input
    // would wake it at once every time and keep the loop spinning.
    if (count <= 0) {
        mStdinOpen = false;
        return;
    }
    mConsoleInput.append(buffer, static_cast<std::size_t>(count));
    // A read may end in the middle of a line. After "he" and then "lp\nqu", the line "help" runs
    // and "qu" waits for the rest.
    for (auto end = mConsoleInput.find('\n'); end != std::string::npos;
         end = mConsoleInput.find('\n')) {
        const std::string line = mConsoleInput.substr(0, end);
        mConsoleInput.erase(0, end + 1);
        std::string output;
        // A quit does not drop the lines after it: those already read still run before Loop sees
        // the flag.
        if (RunConsoleLine(line, output) == ConsoleResult::kQuit) mQuit = true;
        std::cout << output << std::flush;
    }
}

void Session::ReportProgress(bool final) {
    const ProcessTimes now = NowTimes();
    const PlayCounts counts = mPlayer->Counts();
    const double seconds = std::chrono::duration<double>(now.wall - mLastProgress.wall).count();
    // Pictures since the last report over the seconds since then: from 60 to 90 in 1.5 s gives 20
    // a second. With no time passed the rate is 0, which avoids a division by zero.
    const double decodedRate = seconds > 0 ? (counts.decoded - mLastCounts.decoded) / seconds : 0;
    const double drawnRate = seconds > 0 ? (counts.drawn - mLastCounts.drawn) / seconds : 0;
    mPlayer->SetRates(decodedRate, drawnRate);
    mLastProgress = now;
    mLastCounts = counts;
    // The rates went to the player in every mode; the line is printed just for the fast option
    // itself, not for the fast playing that a snapshot brings.
    if (!mOptions.fast) return;
    static const bool terminal = isatty(STDOUT_FILENO);
    // On a terminal the line overwrites itself: the return goes to its start and the escape
    // sequence clears what a longer line left. The last report adds a newline so later output
    // starts afresh.
    if (terminal)
        std::cout << "\r" << ProgressLine(counts, drawnRate) << "\x1b[K" << (final ? "\n" : "")
                  << std::flush;
    else
        std::cout << ProgressLine(counts, drawnRate) << std::endl;
}

// Captures until two reads agree: the library presents on a connection of
// its own, so its last picture may reach the server a moment later.
std::optional<RgbImage> StableCapture(PlayerWindow& window) {
    std::optional<RgbImage> previous = window.Capture();
    // Ends early when a capture fails, since previous is then empty and the result is no image.
    for (int attempt = 0; attempt < kCaptureAttempts && previous; ++attempt) {
        std::this_thread::sleep_for(kCaptureSpacing);
        std::optional<RgbImage> next = window.Capture();
        if (next && next->pixels == previous->pixels) return next;
        previous = std::move(next);
    }
    // Pictures that never agreed within the attempts still give the latest capture rather than
    // none.
    return previous;
}

void Session::WriteSnapshotKey() {
    // The drawing under way has to end first, or the file name and the pixels could belong to
    // different pictures.
    mPlayer->WaitForDrawing();
    const PlayCounts counts = mPlayer->Counts();
    // The name uses the later of the two numbers: with 41 drawn last and 42 submitted last, it is
    // 42.
    const std::string path =
        SnapshotPath(mOptions.file, std::max(counts.lastDrawn, counts.lastSubmitted));
    const auto image = StableCapture(mWindow);
    const std::string problem = image ? WritePng(path, *image) : "no pixels";
    if (problem.empty())
        std::cout << "snapshot: " << path << std::endl;
    else
        std::cerr << "lumenpane-play: snapshot: " << problem << std::endl;
}

int Session::Finish() {
    // The order matters: with the player stopped and its drawing done, the counts, the error text
    // and the window's pixels no longer change under the steps below.
    mPlayer->Stop();
    mPlayer->WaitForDrawing();
    // Taken before the snapshot, whose repeated captures would otherwise lengthen the measured
    // time.
    const ProcessTimes end = NowTimes();
    ReportProgress(true);
    int status = 0;
    if (mWindow.IsConnectionLost()) status = Fail(kServerLost);
    const std::string damage = mSource->DamageSummary();
    // An error of the player fails the run and has any damage added in brackets. Damage alone is
    // printed too, as Fail returns 1 and lets the condition go on, but it changes the status only
    // with the strict option.
    if (const std::string error = mPlayer->ErrorText(); !error.empty())
        status = Fail(error + (damage.empty() ? "" : " (" + damage + ")"));
    else if (!damage.empty() && Fail(mSource->Name() + ": " + damage) && mOptions.strict)
        status = 1;
    // A failed run writes no snapshot, so a script does not take a wrong picture for a result.
    if (status == 0 && !mOptions.snapshot.empty()) {
        const auto image = StableCapture(mWindow);
        const std::string problem = image ? WritePng(mOptions.snapshot, *image) : "no pixels";
        if (!problem.empty())
            status = Fail("snapshot: " + problem);
        else
            std::cout << "snapshot: " << mOptions.snapshot << std::endl;
    }
    const PlayCounts counts = mPlayer->Counts();
    const std::optional<ProcessTimes> firstShown = mPlayer->FirstShown();
    // The last argument is the delay from the start to the first picture shown, or 0 when none
    // was.
    mSummary = SummaryLine(
        counts, SpanOfPlaying(counts, mStart, firstShown, end),
        firstShown ? std::chrono::duration<double>(firstShown->wall - mStart.wall).count() : 0.0);
    // The player goes first, as it draws to the surfaces released after it.
    mPlayer.reset();
    mWindow.ForgetKeys(mFullScreenWindow);
    mFullScreen = {};
    mSurface = {};
    return status;
}

int Play(const PlayOptions& options) {
    std::string error;
    FramePtr first;
    FilterPlan filters;
    // Opened before anything touches the X server, so a bad file fails without a window flashing
    // up, and the window can take its size from the first picture.
    std::unique_ptr<FrameSource> source = OpenSource(options, first, filters, error);
    if (!source) return Fail(error);
    // A start at the very end is refused as well: the test clip lasts 300 / 30 = 10 s, so 10 fails
    // and 9.9 passes. A source of unknown length is not checked.
    if (const std::optional<double> duration = source->Duration();
        duration && options.start >= *duration)
        return Fail(source->Name() + ": --start " + FormatMediaTime(options.start) +
                    " is not before its end at " + FormatMediaTime(*duration));

    PrepareX();
    const PictureDescription picture = DescribePicture(*first);
    auto window = PlayerWindow::Open(ScreenWidthOf(picture), picture.height,
                                     "lumenpane-play: " + source->Name(), error);
    if (!window) return Fail(error);
    window->WaitUntilMapped();
    // Declared after the window, so it is destroyed before it and the handle is still valid when
    // it is removed.
    const RegisteredWindow registration(window->Id());

    const boost::shared_ptr<CapabilityTap> tap = StartUsageLog(options);
    ShowNoticesOnStandardError();
    int result = 1;
    std::string summary;
    if (LP::Initialize()) {
        // The session lives in this block alone, so the player and the surfaces are gone before
        // LP::Terminate; the summary is copied out for that reason.
        Session session(options, std::move(source), std::move(first), filters, *window, *tap);
        result = session.Run();
        summary = session.Summary();
    } else {
        Fail(window->CheckConnection() ? "the library found no display path on this machine"
                                       : kServerLost);
    }
    LP::Terminate();
    // Comes after the stop, so that records the library writes while stopping still reach the log.
    qrvcore::config::UsageLogger::Uninstall();
    // Printed once the library's stop has returned.
    if (!summary.empty()) std::cout << summary << std::endl;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    // Silences the messages FFmpeg would print by itself; failures reach the user through the
    // sources' error texts instead.
    av_log_set_level(AV_LOG_QUIET);
    std::string error;
    const auto options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "lumenpane-play: " << error << "\n" << kUsage;
        // Status 2 marks a wrong command line, apart from the 1 of a run that failed.
        return 2;
    }
    if (options->help) {
        std::cout << kUsage;
        return 0;
    }
    // From here on a signal just leaves a byte in the pipe. One that comes while the file is being
    // opened takes effect at the first poll in Loop.
    CatchSignals();
    return Play(*options);
}
