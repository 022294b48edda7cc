/*
 * Gives a test its own work folder with one archive per case and an empty caches folder to install
 * into. The constructor writes the embedded Python script, runs it with the archives folder as its
 * argument and so has the archives ready before the test body starts. The script begins with a
 * good package (a list of version 9 with two apps, and two images for App0) and derives bad ones
 * by adding, replacing or leaving out entries. A test passes archive() to the code it checks and
 * compares files() before and after.
 */
#pragma once

#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>


// Makes one archive per case with Python's zipfile: a good package, then hostile variants.
inline const char* const kPackageMaker = R"py(
import io, os, plistlib, random, stat, string, sys, zipfile
out = sys.argv[1]
def listing(*classes):
    children = [{"className": c, "id": str(i), "children": [], "title": "App%d" % i, "iconName": "App%d" % i}
                for i, c in enumerate(classes)]
    return plistlib.dumps({"className": "ZKAdvertisingAppsList", "id": "ZKAdvertisingAppsListID",
                           "version": 9, "children": children}, fmt=plistlib.FMT_BINARY)
GOOD = [("AdvertisingPackage/AdvertisingAppsList.plist", listing("ZKAdvertisingApp", "ZKAdvertisingApp")),
        ("AdvertisingPackage/Banners/App0/App0.png", b"png0"),
        ("AdvertisingPackage/Banners/App0/App0@2x.png", b"png0x2")]
def make(name, entries, link=None):
    with zipfile.ZipFile(os.path.join(out, name + ".zip"), "w", zipfile.ZIP_DEFLATED) as z:
        for path, data in entries:
            z.writestr(path, data)
        if link:
            info = zipfile.ZipInfo(link[0])
            info.create_system = 3
            info.external_attr = (stat.S_IFLNK | 0o777) << 16
            z.writestr(info, link[1])
make("good", GOOD)
make("traversal", GOOD + [("../escaped.txt", b"x")])
make("absolute", GOOD + [(os.path.join(out, "absolute.txt"), b"x")])
make("backslash", GOOD + [("AdvertisingPackage\\..\\..\\escaped.txt", b"x")])
make("link", GOOD, link=("AdvertisingPackage/Banners/App1", "/etc"))
make("oversize", GOOD + [("AdvertisingPackage/Banners/App1/App1.png", os.urandom(33 << 20))])
make("too many", GOOD + [("AdvertisingPackage/Banners/A%d/A%d.png" % (i, i), b"x") for i in range(500)])
make("ratio bomb", GOOD + [("AdvertisingPackage/Banners/App1/App1.png", bytes(20 << 20))])
make("foreign class", [("AdvertisingPackage/AdvertisingAppsList.plist", listing("ZKAdvertisingApp", "KTTask"))])
# Under the list's size cap: the text is stored once and named in every field of every app. Random
# letters, so that the entry stays within the unpacker's compression ratio.
LONG = "".join(random.Random(7).choices(string.ascii_letters, k=1 << 20))
make("one long text everywhere", [("AdvertisingPackage/AdvertisingAppsList.plist", plistlib.dumps(
    {"className": "ZKAdvertisingAppsList", "id": "x", "version": 9,
     "children": [dict({"className": "ZKAdvertisingApp", "id": str(i), "children": []},
                       **{f: LONG for f in ("title", "appDescription", "iconName", "appStoreId",
                                                       "urlScheme", "macAppStoreId", "macBundleId",
                                                       "iOSBundleIdentifier")})
                  for i in range(20)]}, fmt=plistlib.FMT_BINARY))])
make("outside the layout", GOOD + [("AdvertisingPackage/run.sh", b"#!/bin/sh")])
make("another top folder", GOOD + [("Other/AdvertisingAppsList.plist", b"x")])
make("no list", GOOD[1:])
make("deep folders", GOOD + [("AdvertisingPackage/Banners/D%d/" % i + "a/" * 2000, b"") for i in range(2)])
with open(os.path.join(out, "not a zip.zip"), "wb") as f:
    f.write(b"PK not really")
)py";

// Other-apps packages made by Python's zipfile in a work folder, and a caches folder to install into.
struct Packages {
    // Must stay the first member: the two paths below are made from it, and the folder has to
    // exist when they are.
    TemporaryFolder work;
    std::string caches = work.path() + "/caches";
    std::string archives = work.path() + "/archives";

    // Runs Python for each object made, so tests do not share archives, and one that needs several
    // cases should reuse one object.
    Packages() {
        std::filesystem::create_directories(caches);
        std::filesystem::create_directories(archives);
        // The script is a raw literal, so Python receives its backslashes as written; the doubled
        // ones of the "backslash" case become single only there.
        writeBytes(work.path() + "/make.py", kPackageMaker);
        // The single quotes keep a temporary path with spaces in it one argument for the shell.
        const std::string command = "python3 '" + work.path() + "/make.py' '" + archives + "'";
        // A constructor cannot use the ASSERT macros, which return from the function. This records
        // the failure and lets the test run on without its archives.
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "python3 could not make the archives";
    }
    // Does not look whether the file exists: the case "missing" relies on getting a path at which
    // nothing was made.
    std::string archive(const std::string& name) const { return archives + "/" + name + ".zip"; }
    // Every file under the work folder but the archives and the script, relative to it.
    std::vector<std::string> files() const {
        // Starts at the work folder and not at caches, so a file unpacked beside the caches folder
        // shows up as well.
        std::vector<std::string> found;
        // Folders are left out of the result, so an empty one left behind is not seen here; tests
        // that care about those list the caches folder themselves.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(work.path()))
            if (!entry.is_directory() && entry.path().parent_path() != archives && entry.path().filename() != "make.py")
                found.push_back(std::filesystem::relative(entry.path(), work.path()).string());
        // The iteration order is unspecified; sorting makes the result comparable with a literal
        // list.
        std::sort(found.begin(), found.end());
        return found;
    }
};

