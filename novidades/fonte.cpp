#include "novidades/fonte.hpp"

#include <glib.h>

#include <algorithm>
#include <set>

#include "base/recursos.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace {

std::vector<Novidade> lerAsset(const std::string& relativo) {
  const std::string caminho = base::caminhoDoRecurso(relativo);
  try {
    gchar* texto = nullptr;
    gsize tamanho = 0;
    GError* erro = nullptr;
    if (!g_file_get_contents(caminho.c_str(), &texto, &tamanho, &erro)) {
      std::string motivo = erro ? erro->message : "falha de leitura";
      g_clear_error(&erro);
      throw std::runtime_error(motivo);
    }
    std::string corpo(texto, tamanho);
    g_free(texto);
    return lerNovidades(corpo);
  } catch (const std::exception& e) {
    g_debug("novidades: asset %s ilegível (%s)", caminho.c_str(), e.what());
    return {};
  }
}

} // namespace

std::vector<Novidade> juntarNovidades(std::vector<Novidade> remotas, const std::vector<Novidade>& locais) {
  std::set<std::string> chaves;
  for (const auto& n : remotas) chaves.insert(n.chave());
  for (const auto& n : locais)
    if (!chaves.contains(n.chave())) remotas.push_back(n);
  std::stable_sort(remotas.begin(), remotas.end(),
                   [](const Novidade& a, const Novidade& b) { return novidades::compararVersoes(a.versao, b.versao) > 0; });
  return remotas;
}

base::Tarefa<std::optional<std::string>> buscarNovidadesNaRede(std::string url, std::chrono::milliseconds limite) {
  auto pedido = transporte::pedirTexto("GET", std::move(url), {}, limite);
  auto r = co_await std::move(pedido);
  if (r.status != 200) co_return std::nullopt;
  co_return std::move(r.corpo);
}

base::Tarefa<std::vector<Novidade>> FonteNovidades::carregar(ArmazemDePreferencias* dada) const {
  ArmazemDePreferencias& prefs = dada ? *dada : preferencias();
  const auto locais = lerAsset(asset);

  std::optional<std::string> corpo;
  std::vector<Novidade> remotas;
  try {
    if (buscar) {
      auto busca = buscar(url, limite);
      corpo = co_await std::move(busca);
    }
    if (corpo) remotas = lerNovidades(*corpo);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    g_debug("novidades: remoto falhou (%s), usando cópia local", textoDaFalha(std::current_exception()).c_str());
  }
  // An empty or broken feed never replaces the last good copy.
  if (!remotas.empty()) {
    auto gravacao = prefs.gravar(kChaveDaCopiaDasNovidades, *corpo);
    co_await std::move(gravacao);
    co_return juntarNovidades(std::move(remotas), locais);
  }

  if (auto copia = prefs.texto(kChaveDaCopiaDasNovidades)) {
    try {
      co_return juntarNovidades(lerNovidades(*copia), locais);
    } catch (const std::exception&) {
    }
  }
  co_return locais;
}

} // namespace zerezi
