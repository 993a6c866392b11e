#pragma once
// Which folders the found-agents page offers to look in, and the record of
// a folder the person added there.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/projetos/projetos.hpp"

namespace zerezi::agentes_ui {

// The current project (none given inside the companion's fence), the recent
// and the known ones, then the added folders: one per stable identity, in
// the place it first showed with the last record of it. LAN folders never;
// SSH projects always; a local one of this device, or without owner on a
// path this platform opens.
std::vector<Projeto> projetosOferecidos(const std::optional<Projeto>& atual, const std::vector<Projeto>& recentes,
                                        const std::vector<std::pair<std::string, Projeto>>& conhecidos,
                                        const std::vector<Projeto>& avulsas, const std::string& esteAparelho);

// A folder chosen on the page: its base name and six characters of its id.
Projeto pastaAvulsa(const std::string& caminho, const std::string& esteAparelho);

// "VPS · <where>" for SSH, "PC" otherwise, then " · " and the path.
std::string ondeMoraOProjeto(const Projeto& p);

} // namespace zerezi::agentes_ui
