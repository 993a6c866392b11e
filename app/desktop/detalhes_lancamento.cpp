// The release records: detail sections, published releases and history pages.
#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/desktop/updater.hpp"
#include "app/desktop/updater_privado.hpp"

namespace zerezi {

namespace {

std::string semBrancos(const std::string& s) {
  gchar* c = g_strstrip(g_strdup(s.c_str()));
  std::string r = c;
  g_free(c);
  return r;
}

} // namespace

SecaoDetalhesLancamento SecaoDetalhesLancamento::fromJson(const nlohmann::json& mapa) {
  SecaoDetalhesLancamento s;
  s.titulo = semBrancos(atualizacao::textoDoMembroOu(mapa, "titulo", "title"));
  if (const auto it = mapa.find("itens"); it != mapa.end() && it->is_array())
    for (const auto& item : *it) {
      std::string texto = semBrancos(atualizacao::textoDoMembro(nlohmann::json{{"v", item}}, "v"));
      if (!texto.empty()) s.itens.push_back(std::move(texto));
    }
  return s;
}

std::vector<SecaoDetalhesLancamento> SecaoDetalhesLancamento::listaDoJson(const nlohmann::json& valor) {
  std::vector<SecaoDetalhesLancamento> r;
  if (!valor.is_array()) return r;
  for (const auto& e : valor) {
    if (!e.is_object()) continue;
    auto s = fromJson(e);
    if (!s.titulo.empty() && !s.itens.empty()) r.push_back(std::move(s));
  }
  return r;
}

LancamentoZerezi LancamentoZerezi::fromJson(const nlohmann::json& mapa) {
  using namespace atualizacao;
  LancamentoZerezi l;
  l.versionName = textoDoMembro(mapa, "version_name");
  l.versionCode = inteiroDoMembro(mapa, "version_code", 0);
  l.quando = inteiroDoMembro(mapa, "quando", 0);
  l.notas = semBrancos(textoDoMembroOu(mapa, "notas", "notes"));
  l.detalhes = SecaoDetalhesLancamento::listaDoJson(membroOu(mapa, "detalhes", "details"));
  return l;
}

PaginaHistoricoAtualizacoes PaginaHistoricoAtualizacoes::fromJson(const nlohmann::json& mapa) {
  using namespace atualizacao;
  PaginaHistoricoAtualizacoes p;
  if (const auto it = mapa.find("versoes"); it != mapa.end() && it->is_array())
    for (const auto& v : *it)
      if (v.is_object()) p.versoes.push_back(LancamentoZerezi::fromJson(v));
  const auto n = static_cast<std::int64_t>(p.versoes.size());
  p.plataforma = textoDoMembro(mapa, "plataforma");
  p.pagina = inteiroDoMembro(mapa, "pagina", 1);
  p.porPagina = inteiroDoMembro(mapa, "por_pagina", n);
  p.total = inteiroDoMembro(mapa, "total", n);
  p.totalPaginas = inteiroDoMembro(mapa, "total_paginas", 1);
  return p;
}

} // namespace zerezi
