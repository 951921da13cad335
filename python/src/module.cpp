// SPDX-License-Identifier: BSD-3-Clause
// leafkit._leafkit: the compiled half of the leafkit package.
#include "python/src/bindings.h"

PYBIND11_MODULE(_leafkit, m)
{
    m.doc() = "The leafkit libraries on numpy arrays; import leafkit, not this module.";
    leafkit_python::bindLeaves(m);
    leafkit_python::bindOperations(m);
    leafkit_python::bindPhoto(m);
}
