#include "home/FolderBarState.h"

#include <QCoreApplication>

namespace nembor {

FolderBarState folderBarState(const FolderBarInput& input) {
    FolderBarState state;
    if (input.usesDefaultProjectsFolder) {
        //: Folder bar of the home window while no projects folder was chosen
        state.folderText =
            QCoreApplication::translate("FolderBar", "Projects are kept in Nembor on this computer");
        state.changeButtonTitle = QCoreApplication::translate("FolderBar", "Choose Folder…");
    } else {
        //: Folder bar of the home window; the folder's path follows
        state.folderText =
            QCoreApplication::translate("FolderBar", "Projects in ") + input.projectsFolderDisplayPath;
        state.changeButtonTitle = QCoreApplication::translate("FolderBar", "Change…");
    }
    state.showsSpinner = input.loading;
    state.showsHint = input.showsEarlierProjectsHint && input.usesDefaultProjectsFolder;
    state.problem = input.problem;
    return state;
}

} // namespace nembor
