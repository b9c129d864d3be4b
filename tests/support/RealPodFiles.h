// POD files exported by other tools, kept outside the project in ../shared/realdata/pod (from
// the project's root). Tests that read them skip where that folder is absent.
#pragma once

#include <filesystem>
#include <vector>

namespace testsupport {

std::filesystem::path realPodFolder();
// The regular files of the folder whose extension is .pod in any case, in directory order.
std::vector<std::filesystem::path> podFilesIn(const std::filesystem::path& folder);
// The whole file.
std::vector<unsigned char> fileBytes(const std::filesystem::path& file);

}  // namespace testsupport
