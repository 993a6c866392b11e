#pragma once
// The outside sites the local AI reads from, each in one place. Each can be
// replaced through the environment (tests point them at a loopback server).
#include <string>

namespace zerezi::ia_local {

// The model hub's web address, without a trailing "/" (ZEREZI_HF_URL).
std::string enderecoDoHub();
// The code-hosting site that publishes the engine's releases, without a
// trailing "/" (ZEREZI_GITHUB_URL).
std::string enderecoDosLancamentos();

} // namespace zerezi::ia_local
