#include "ui/agentes_encontrados/projetos_oferecidos.hpp"

#include <filesystem>
#include <map>

#include "agentes_encontrados/descoberta.hpp"
#include "base/texto.hpp"

namespace zerezi::agentes_ui {

std::vector<Projeto> projetosOferecidos(const std::optional<Projeto>& atual, const std::vector<Projeto>& recentes,
                                        const std::vector<std::pair<std::string, Projeto>>& conhecidos,
                                        const std::vector<Projeto>& avulsas, const std::string& esteAparelho) {
  std::vector<Projeto> todos;
  std::map<std::string, std::size_t> lugar;
  const auto juntar = [&](const Projeto& p) {
    const std::string id = p.identidadeEstavel();
    auto [it, novo] = lugar.emplace(id, todos.size());
    if (novo)
      todos.push_back(p);
    else
      todos[it->second] = p;
  };
  if (atual) juntar(*atual);
  for (const auto& p : recentes) juntar(p);
  for (const auto& [_, p] : conhecidos) juntar(p);
  for (const auto& p : avulsas) juntar(p);
  std::vector<Projeto> r;
  for (auto& p : todos) {
    if (p.naRede()) continue;
    const bool serve =
        p.remoto() || p.dono == esteAparelho || (p.dono.empty() && caminhoCompativelComPlataforma(p.caminho));
    if (serve) r.push_back(std::move(p));
  }
  return r;
}

Projeto pastaAvulsa(const std::string& caminho, const std::string& esteAparelho) {
  Projeto p;
  p.caminho = caminho;
  std::string base = std::filesystem::path(caminho).filename().string();
  if (base.empty()) base = std::filesystem::path(caminho).parent_path().filename().string();
  if (base.empty()) base = caminho;
  p.nome = base + " · " + idDeAgente("local", caminho).substr(0, 6);
  p.dono = esteAparelho;
  p.porta = 22;
  return p;
}

std::string ondeMoraOProjeto(const Projeto& p) {
  const std::string onde = p.remoto() ? "VPS · " + p.hostRotulo() : std::string("PC");
  return onde + " · " + p.caminho;
}

} // namespace zerezi::agentes_ui
