// The small scene kept in tests/fixtures/scene/: a generator with changed parameters of every
// type, its own label, and a leaf shape under it with UVs, a selection and a phong tag; and a
// null object beside it. The kept file was saved from this document.
#ifndef TOLVO_TEST_SCENEFIXTURE_H
#define TOLVO_TEST_SCENEFIXTURE_H

#include <memory>
#include <string>

#include "host/model/Document.h"

namespace tolvo_test {

std::unique_ptr<host::Document> FixtureScene();
// The kept file of an edition (200 or 120).
std::string FixtureScenePath(int edition = TOLVO_EDITION);

} // namespace tolvo_test

#endif
