#include "home/HelpArticle.h"

#include "window-kit/WebLinks.h"

#include <QCoreApplication>

namespace nembor {

namespace {

QString t(const char* text) {
    return QCoreApplication::translate("HelpArticle", text);
}

HelpBlock paragraph(const char* text) {
    return {HelpBlock::Kind::paragraph, {t(text)}, {}, {}};
}

HelpBlock list(HelpBlock::Kind kind, std::initializer_list<const char*> texts) {
    HelpBlock block{kind, {}, {}, {}};
    for (const char* text : texts)
        block.items.push_back(t(text));
    return block;
}

HelpBlock bullets(std::initializer_list<const char*> texts) {
    return list(HelpBlock::Kind::bullets, texts);
}

HelpBlock steps(std::initializer_list<const char*> texts) {
    return list(HelpBlock::Kind::steps, texts);
}

std::vector<HelpBlock> gettingStarted() {
    return {
        paragraph(
            "Kavrel Nembor turns a plain screen recording into a video that looks produced. It adds smooth "
            "zooms where you click, a clean cursor and a background, and exports for the platform you "
            "choose."),
        steps(
            {"**Record.** Click **Record Display** or **Record Window** on the home window. After a "
             "three-second countdown Nembor records. Stop with the red timer in the panel or the **Stop** "
             "button of the control bar.",
             "**Polish.** The editor opens with everything already done. The panel on the right has four "
             "pages: **Edit** (zooms, cuts and speed, cards, chapters), **Look** (looks, brand, background, "
             "cursor, camera), **Text** (texts, callouts, captions) and **Sound**. **Add** above the "
             "timeline "
             "adds things; trim the start and end.",
             "**Export.** Choose the destination under **Export for**, then click **Export**. The first "
             "time, "
             "choose the folder for exports."}),
        paragraph(
            "To see it all without recording first, open the Welcome Guide from the Help menu and click Try "
            "a Sample.")};
}

std::vector<HelpBlock> recording() {
    return {
        paragraph(
            "**Record Display** records a whole screen (with several, choose which). **Record Window** "
            "records one window and follows it when it moves; other windows never cover it in the video."),
        paragraph(
            "The cursor itself is not recorded. Nembor notes where it is and where you click, and draws a "
            "sharper, smoother cursor in the editor. That is what makes the automatic zooms possible."),
        paragraph(
            "**Microphone** on the home window records your voice, **Computer audio** what this computer "
            "plays. Each gets its own volume in the editor."),
        paragraph(
            "**Camera**: while you record, a small round preview shows you and is never part of the video. "
            "In the editor the camera is a bubble with a soft shadow; choose its shape (circle, square or "
            "wide), size and place under **Camera**. It stays put while the screen zooms. With **Move out "
            "of the way** it glides to a free corner while the pointer or a zoom would be under it, and "
            "comes back afterwards. Choose the camera in Settings > Recording."),
        paragraph(
            "Stop with the red timer in the panel, or with **Stop** in the control bar. Recording needs an "
            "X11 session; in a Wayland session, choose an X11 session at the login screen."),
        paragraph(
            "The small control bar shows the time. **Pause** stops capturing completely until **Resume**. "
            "The capture also pauses by itself when this computer goes to sleep, and never resumes on its "
            "own."),
        paragraph(
            "In Settings > Recording each display has its own frame rate, from 24 fps up to how fast it "
            "refreshes: up to 120 fps on a 120 Hz display, 144 fps on a 144 Hz monitor. A window records at "
            "the rate of the display it is on.")};
}

std::vector<HelpBlock> guides() {
    return {
        paragraph(
            "A guide is a screenshot of each step with a short text. **Create Guide** on the home window "
            "makes a guide on its own, **Video + Guide** a video and a guide at once."),
        steps({"**Start.** Choose **Capture Display** or **Capture Window**. No video, sound or typing is "
               "recorded for a guide.",
               "**Add steps.** With **Add a step on every click** on, each click adds a step with the screen "
               "as "
               "it was just before the click, and a ring where you clicked. **Add Step** in the control bar, "
               "or "
               "Ctrl+Alt+Super+S, adds one at any moment.",
               "**Pause or stop.** **Pause** captures nothing until you resume; **Stop** opens the guide in "
               "the "
               "editor."}),
        paragraph(
            "In the editor each step gets a title and a description, and its picture can be marked with "
            "**Arrow**, **Highlight**, **Redact** and **Crop**. Drag steps into another order, duplicate or "
            "delete them, and import or paste pictures as steps. Select the guide at the top of the list to "
            "set its title, introduction, company logo and color."),
        paragraph(
            "**Redact** covers private details with a solid box. In exports the box replaces those pixels, "
            "so what was under it cannot be recovered; the project keeps the unredacted picture, so you can "
            "still change the redaction. Kavrel Nembor cannot find every password or confidential detail: "
            "review every step before you share a guide."),
        paragraph(
            "With **Video + Guide** every step is linked to its moment in the video: **Show in Video** goes "
            "there. If that moment is trimmed or cut, the step says so instead of pointing at another "
            "moment. Redactions in the guide hide nothing in the video; **Hide an Area** does that. In any "
            "video, **Add Step** below the preview adds the frame at the playhead to the guide."),
        paragraph(
            "**Export** saves a PDF, a web page (one file with the pictures inside, which loads nothing from "
            "the internet) or Markdown (a folder with the text and its pictures). Exports contain only the "
            "edited pictures."),
        paragraph(
            "In a video, **Make Steps from Clicks** on the Guide tab turns every click into a step with the "
            "frame just before it. A guide of its own becomes a video with **Make a Video**: each step's "
            "picture, the pointer going to its click, its title on screen and its text as captions.")};
}

std::vector<HelpBlock> zoom() {
    return {
        paragraph(
            "Every click becomes a smooth zoom toward it. Clicks close together stay in one zoom, which "
            "glides from click to click, so the video does not bounce in and out."),
        bullets(
            {"**Zoom in on clicks** turns the automatic zooms on or off.", "**Depth** sets how far in.",
             "**Speed** sets how quickly the camera goes in, out and from click to click.",
             "**Effect**: **3D Tilt** turns the screen in perspective, **Spring** lets zooms bounce a "
             "little, **Swing** leans the screen while the camera moves, **Drift** keeps moving closer while "
             "zoomed in, **Spotlight** dims what is around the click; **Strength** sets how much.",
             "**Motion blur**: at 0 it is off, and exports are fastest."}),
        paragraph(
            "The amber bars in the zoom lane of the timeline show where the zooms are, with a dot for every "
            "click. You can change any of them:"),
        bullets({"Click a zoom to select it, drag it to move it, or drag an end to change its length.",
                 "Under **Selected Zoom** give it its own **Depth**, and drag the frame over the picture to "
                 "choose "
                 "what it shows; **Automatic** goes back to following the clicks.",
                 "**Add Zoom** zooms in at the playhead; **Delete Zoom** (Ctrl+Backspace) removes the "
                 "selected one.",
                 "**Reset to Automatic** brings back a zoom on every click, as recorded."}),
        paragraph("In tall videos for Shorts, Reels and TikTok, the camera stays zoomed in and follows your "
                  "cursor, "
                  "so the screen is always readable.")};
}

std::vector<HelpBlock> cursor() {
    return {
        bullets({"**Size**: larger than on screen.",
                 "**Smoothing** turns shaky mouse movements into calm glides.",
                 "**Click effect** shows a ring and a little press on every click.",
                 "**Hide when still** fades the cursor while it rests; it comes back when it moves.",
                 "**Lean when moving** tilts the arrow a little in its direction of movement.",
                 "**Highlight** puts a soft halo behind the cursor, in a color you choose."}),
        paragraph(
            "The cursor takes the shapes it had while you recorded: the text cursor over text, the pointing "
            "hand over links and buttons.")};
}

std::vector<HelpBlock> camera() {
    return {
        paragraph(
            "With a camera recording, the camera shows as a bubble. On the **Look** page choose its shape, "
            "size and place, and its **Background**: as recorded, **Blur** for the room behind you, or a "
            "style that puts the project's background behind you. You are found in the picture on this "
            "computer."),
        paragraph(
            "**Camera Moments** (on the **Edit** page, or Add > Camera Moment) put the camera elsewhere for "
            "a "
            "while: **Camera Only** fills the frame, **Side by Side** shows screen and camera next to each "
            "other (one above the other in tall videos), **Screen Only** hides the camera. The video blends "
            "between them. Where the video plays faster than 2x, the camera steps aside by itself.")};
}

std::vector<HelpBlock> sounds() {
    return {
        paragraph(
            "Nembor adds a soft mouse click on every click and keyboard sounds where you typed, mixed under "
            "your voice. Typing sits a little quieter than the clicks, so it never drowns them. Switch them "
            "under **Sounds** in the editor and set their **Volume** there."),
        paragraph(
            "Keyboard sounds need **Record typing for keyboard sounds** in Settings > Recording before you "
            "record. Nembor notes only when you press a key and whether it is a letter, space, return or "
            "delete, never what you type."),
        paragraph("The sounds follow your cuts, and the look for new projects in Settings can switch them on "
                  "or off "
                  "for every new recording."),
        paragraph(
            "Settings > Sounds offers nine click sounds and nine keyboards, all recordings of real mice and "
            "keyboards. Rest the pointer on a sound in the menus to hear it. Each sound is played in small "
            "variations, so fast typing never sounds repetitive."),
        paragraph(
            "For other sounds, choose a file for the click and one for typing under **Your Own Click** and "
            "**Your Own Typing**: any sound you have the rights to use.")};
}

std::vector<HelpBlock> voice() {
    return {
        paragraph(
            "On the **Sound** page, **Enhance voice** takes out rumble, evens out loud and quiet words, "
            "brings your voice to the usual loudness of videos and keeps peaks from clipping. **Reduce "
            "background noise** turns down hiss and hum between words. Both listen to the recording once, "
            "on this computer."),
        paragraph(
            "**Choose Music** puts a song or loop under the whole video. It fades in and out, starts again "
            "if "
            "it is shorter, and with **Lower while someone speaks** dips under the voice by itself. The file "
            "is copied into the project.")};
}

std::vector<HelpBlock> background() {
    return {
        paragraph(
            "Your recording sits on a background with space around it, rounded corners and a soft shadow: "
            "one of the gradients or a solid color, with **Padding**, **Corners** and **Shadow** in the "
            "panel on the right."),
        paragraph(
            "**Move slowly** lets the background drift gently with the video. A picture of your own becomes "
            "the wallpaper with **+** after the swatches, and **Blur** softens it.")};
}

std::vector<HelpBlock> looks() {
    return {
        paragraph(
            "A look sets background, frame, zoom, cursor, caption style, transitions and font in one click, "
            "at the top of the **Look** page; what is in the video stays. **Save This Look** keeps the "
            "current one under a name for every project, and Settings > New Projects can start from it."),
        paragraph(
            "**Intro and Outro** (on the **Edit** page) add a card before and after the recording: a title "
            "and a line below it on the project's background, rising into place and blending into the "
            "video. An empty title on the intro uses the project's name. On the outro a **Button** such as "
            "Subscribe pops in below the texts and the cursor comes in to click it. **Intro** or **Outro** "
            "on the timeline shows them."),
        paragraph(
            "Set your logo, color and font once in Settings > Brand. On the **Look** page, **Add Brand "
            "Logo** "
            "shows the logo in a corner and above the cards' titles, the font is used for texts, captions "
            "and cards, and **Use the Brand Color** colors the background and highlights.")};
}

std::vector<HelpBlock> text() {
    return {
        paragraph(
            "**Add Text** (Ctrl+T) places a title at the playhead, shown for three seconds. Type in the box "
            "that opens, then choose:"),
        bullets(
            {"**Style**: Title, Subtitle, Lower Third (a name on the first line and a role on the second) or "
             "Label, a small pill.",
             "**Animation**: Fade, Slide Up, Slide In, Pop, Bounce, Blur In or Typewriter. **Word by Word** "
             "pops the words in one after another, **Underline** draws a line under the text, **Highlight** "
             "sweeps a marker behind the words.",
             "**Position**: one of nine places in the frame.", "**Color** and **Size**.",
             "**Start at Playhead** and **End at Playhead**."}),
        paragraph("Texts stay put while the screen zooms beneath them, and they have their own lane on the "
                  "timeline.")};
}

std::vector<HelpBlock> callouts() {
    return {
        paragraph(
            "A callout marks something for a while: a **Box** or **Circle**, an **Arrow** that draws "
            "itself, a **Spotlight** that dims everything else, a **Number** for steps in order, or a short "
            "**Note**. Make one with Add > Callout, or **Add Callout** on the **Text** page."),
        paragraph(
            "In its sheet, drag over the picture to place it, drag to move it and drag a handle to change "
            "it, "
            "then choose its color, words and timing. Callouts are drawn on the recording itself, so they "
            "stay on what they mark at every zoom and tilt.")};
}

std::vector<HelpBlock> captions() {
    return {
        paragraph(
            "Nembor writes down what is said and shows it as captions. Under **Captions**, choose the spoken "
            "language and click **Create Captions**. It listens on this computer only and uploads nothing."),
        paragraph("The languages offered are the speech models installed on this computer."),
        paragraph(
            "**Edit Captions** corrects a word or removes a line. Captions follow your cuts, sit higher in "
            "tall videos, and are saved as a subtitle file with **Export Captions (.srt)** in the menu next "
            "to **Export**."),
        paragraph(
            "**Style**: **Classic** shows the line, **Highlight** colors the word being said, **Word by "
            "Word** shows the words as they are said, **Bold** shows large letters."),
        paragraph(
            "To show the shortcuts you press, turn on **Record keyboard shortcuts** in Settings > Recording. "
            "Only combinations with Ctrl or Super are noted, never what you type.")};
}

std::vector<HelpBlock> trim() {
    return {
        paragraph("The timeline always shows your whole recording, so nothing is ever lost."),
        bullets(
            {"**Trim**: drag the yellow handles at the ends of the timeline.",
             "**Split** (Ctrl+B) cuts at the playhead.",
             "**Delete** (Ctrl+Backspace): the part stays visible, striped, and **Restore** puts it back.",
             "**Undo** (Ctrl+Z)."}),
        paragraph(
            "Click a part of the timeline to select it. The time shown next to Play is the length of the "
            "finished video."),
        paragraph(
            "**Speed** plays the selected part faster, from 1.5x to 16x. **Speed Up Waiting** finds "
            "stretches "
            "where nothing happens for a few seconds and plays each in about two seconds. **Tighten Pauses** "
            "cuts long silences. Above 2x the sound and the camera step aside, and a small badge shows the "
            "speed."),
        paragraph("**At cuts** (on the **Edit** page) sets what happens where a part was cut out: **Fade**, "
                  "**Zoom**, **Slide** or nothing.")};
}

std::vector<HelpBlock> hide() {
    return {
        paragraph(
            "**Hide an Area** covers an email address, a name or anything private: drag over the part, "
            "choose **Blur** or **Pixelate**, and whether it applies to the whole recording or only from and "
            "to the playhead."),
        paragraph(
            "Hidden areas stay hidden at every zoom. Drag inside an area to move it; drag its corners to "
            "resize it.")};
}

std::vector<HelpBlock> exportVideo() {
    return {
        paragraph("Under **Export for**, the destination sets size, format and quality:"),
        bullets({"**YouTube** and **YouTube 4K**: wide, 60 frames per second.",
                 "**Shorts, Reels, TikTok**: tall (1080 x 1920), with the camera following your cursor.",
                 "**LinkedIn** and **X**: wide, with a note if the video is longer than the platform takes.",
                 "**Custom**: any size, H.264 or HEVC, and any frame rate up to the recording's, such as 120 "
                 "fps."}),
        paragraph(
            "**Export** (Ctrl+E): the first time, choose the exports folder; afterwards videos are saved "
            "there, named after the project and the platform, and never replace an earlier export. "
            "**Show in Folder** shows the exported video in the file manager. **Export As** (Ctrl+Shift+E) "
            "asks where to "
            "save. Change the folder in Settings > Storage."),
        paragraph(
            "**Chapters** (on the **Edit** page) are added at the playhead or made from the guide's steps or "
            "the texts; exported videos carry them as chapter markers. **Copy Chapters for YouTube** puts "
            "timestamps for the video's description on the clipboard."),
        paragraph(
            "**Export GIF** in the menu next to **Export** saves an animated GIF, smaller and looping.")};
}

std::vector<HelpBlock> projects() {
    return {
        paragraph(
            "Every recording is a project. Projects are kept in Kavrel Nembor on this computer until you "
            "choose a folder for them in Settings > Storage. Open projects from the home window, by "
            "double-clicking them in the file manager, or with File > Open Project. Projects keep the "
            "original recording, so every change can be undone, now or months later."),
        paragraph(
            "Projects and exports can be saved anywhere, including a cloud folder or a network drive. Nembor "
            "always records on this computer first and moves the finished file there, so nothing is ever "
            "half-uploaded. Projects that are only in the cloud download when you open them.")};
}

std::vector<HelpBlock> shortcuts() {
    HelpBlock table{HelpBlock::Kind::shortcuts, {}, {}, {}};
    const std::pair<const char*, const char*> rows[] = {
        {"Ctrl+B", "Split at the playhead"},
        {"Ctrl+Backspace", "Delete or restore the selected part, or delete the selected zoom"},
        {"Ctrl+T", "Add text"},
        {"Ctrl+E", "Export"},
        {"Ctrl+Alt+Super+S", "Add a step while capturing a guide"},
        {"Ctrl+Shift+E", "Export as"},
        {"Ctrl+Z", "Undo"},
        {"Ctrl+Shift+Z", "Redo"},
        {"Ctrl+O", "Open a project"},
        {"Ctrl+,", "Settings"},
        {"Ctrl+?", "This help"},
    };
    for (const auto& [keys, action] : rows)
        table.rows.emplace_back(t(keys), t(action));
    return {table};
}

std::vector<HelpBlock> privacy() {
    return {
        paragraph(
            "Kavrel Nembor works entirely on this computer. It has no account and no ads, and uploads "
            "nothing about what you record or how you use it. Recordings and exports go only where you save "
            "them."),
        paragraph(
            "Once a day it asks the vendor's web service whether there is a newer version; the request "
            "contains nothing about you or this computer. **Update** downloads it, checks its signature, "
            "installs it and reopens. Check yourself with **Check for Updates…** in the application menu or "
            "**Check Now** in Settings > General, where the daily check can be turned off."),
        paragraph(
            "Also once a day it counts this installation at the vendor's web service: it sends a number made "
            "from this computer with a one-way code and the versions of the application and the system, "
            "nothing about you. With **Count this installation** off in Settings > General nothing is sent. "
            "The installation's ID is shown in Settings > General."),
        paragraph(
            "A review written with **Write a Review** (in the application menu) goes to the vendor's web "
            "service with the rating, the display name you chose and the text, together with the "
            "installation's anonymous number and the versions. It is published on the vendor's site after "
            "review. Each installation can send one review."),
        paragraph(
            "Your files are protected like everything else on this computer, by disk encryption and, in "
            "cloud "
            "folders, by your cloud provider. Use Hide an Area to keep private details out of the video "
            "itself."),
        HelpBlock{HelpBlock::Kind::link, {t("Privacy Policy")}, {}, privacyPageURL()}};
}

} // namespace

std::vector<HelpBlock> helpArticle(HelpTopic topic) {
    switch (topic) {
    case HelpTopic::gettingStarted:
        return gettingStarted();
    case HelpTopic::recording:
        return recording();
    case HelpTopic::guides:
        return guides();
    case HelpTopic::zoom:
        return zoom();
    case HelpTopic::cursor:
        return cursor();
    case HelpTopic::camera:
        return camera();
    case HelpTopic::sounds:
        return sounds();
    case HelpTopic::voice:
        return voice();
    case HelpTopic::background:
        return background();
    case HelpTopic::looks:
        return looks();
    case HelpTopic::text:
        return text();
    case HelpTopic::callouts:
        return callouts();
    case HelpTopic::captions:
        return captions();
    case HelpTopic::trim:
        return trim();
    case HelpTopic::hide:
        return hide();
    case HelpTopic::exportVideo:
        return exportVideo();
    case HelpTopic::projects:
        return projects();
    case HelpTopic::shortcuts:
        return shortcuts();
    case HelpTopic::privacy:
        return privacy();
    }
    return {};
}

namespace {

// Calls plain with each run of text outside the marks and bold with each run between two marks.
template <class Plain, class Bold> void walkEmphasis(const QString& text, Plain plain, Bold bold) {
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1String("**"), from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1String("**"), open + 2);
        if (close < 0) break;
        plain(text.mid(from, open - from));
        bold(text.mid(open + 2, close - open - 2));
        from = close + 2;
    }
    plain(text.mid(from));
}

} // namespace

QString emphasisHtml(const QString& text) {
    QString html;
    walkEmphasis(
        text, [&](const QString& run) { html += run.toHtmlEscaped(); },
        [&](const QString& run) {
            html += QLatin1String("<b>") + run.toHtmlEscaped() + QLatin1String("</b>");
        });
    return html;
}

QString plainText(const QString& text) {
    QString plain;
    const auto append = [&](const QString& run) { plain += run; };
    walkEmphasis(text, append, append);
    return plain;
}

} // namespace nembor
