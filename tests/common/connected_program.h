// A generated connected program: every declaration reads earlier values,
// and error sites of the shape
//     let eK = a + (if b < 1 then true else 1) ;;
// (two overlapping errors each: the branches clash, and the sum meets the
// Bool of the then branch) read earlier values too, so that the sites are
// tied to each other through the values they share. Used by the error
// enumeration's benchmark and its differential test.
#pragma once
#include <string>
#include <vector>

namespace qx::test {

constexpr int kErrorsPerSite = 2;

// n declarations (n >= 2) of which `sites` (at most n / 2), spread evenly,
// are error sites. No declaration reads an error site.
inline std::string connectedProgram(int n, int sites) {
    std::string text = "let v0 = 1 ;;\nlet f1 x = x + v0 ;;\n";
    std::vector<int> values{0};
    int lastF = 1;
    int nextSite = sites > 0 ? n / sites / 2 : n, sitesLeft = sites;
    for (int i = 2; i < n; ++i) {
        const std::string k = std::to_string(i), v = std::to_string(values.back()), f = std::to_string(lastF);
        // An earlier value further back, so that reads reach across the program.
        const std::string far = std::to_string(values[values.size() / 2]);
        if (i == nextSite && sitesLeft > 0) {
            text += "let e" + k + " = v" + v + " + (if v" + far + " < 1 then true else 1) ;;\n";
            --sitesLeft;
            nextSite = i + n / sites;
            continue;
        }
        switch (i % 3) {
            case 0:
                text += "let v" + k + " = v" + v + " + " + k + " ;;\n";
                values.push_back(i);
                break;
            case 1:
                text += "let f" + k + " x = if x < v" + v + " then x + v" + far + " else x * 2 ;;\n";
                lastF = i;
                break;
            default:
                text += "let v" + k + " = f" + f + " v" + v + " + v" + far + " ;;\n";
                values.push_back(i);
                break;
        }
    }
    return text;
}

}  // namespace qx::test
