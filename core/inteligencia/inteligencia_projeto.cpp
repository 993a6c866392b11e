#include "core/inteligencia/inteligencia_projeto.hpp"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/git/git_paralelo.hpp"
#include "core/inteligencia/analise_de_codigo.hpp"
#include "core/inteligencia/construcao_do_mapa.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace {

namespace fs = std::filesystem;

std::int64_t emMs(InteligenciaProjeto::Relogio::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::string sha256(const std::string& texto) {
  gchar* h = g_compute_checksum_for_string(G_CHECKSUM_SHA256, texto.data(), static_cast<gssize>(texto.size()));
  std::string r(h);
  g_free(h);
  return r;
}

// Lines of `git log --name-only` that name an indexed file, counted in the
// order first met.
ContagemOrdenada contarNoHistorico(const std::string& saida, const MapaDoProjeto& mapa) {
  std::unordered_set<std::string_view> indexados;
  for (const auto& a : mapa.arquivos) indexados.insert(a.caminho);
  ContagemOrdenada r;
  std::unordered_map<std::string, std::size_t> posicao;
  const std::string texto = base::utf8Leniente(saida);
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find_first_of("\r\n", inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string linha = base::aparar(std::string_view(texto).substr(inicio, fim - inicio));
    inicio = texto.find_first_not_of("\r\n", fim);
    if (inicio == std::string::npos) inicio = texto.size();
    std::replace(linha.begin(), linha.end(), '\\', '/');
    if (!indexados.contains(linha)) continue;
    auto [it, novo] = posicao.emplace(linha, r.size());
    if (novo) r.emplace_back(linha, 0);
    ++r[it->second].second;
  }
  return r;
}

bool mesmasContagens(ContagemOrdenada a, ContagemOrdenada b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

} // namespace

InteligenciaProjeto& InteligenciaProjeto::instance() {
  static InteligenciaProjeto i;
  return i;
}

std::string InteligenciaProjeto::pastaDosIndices() const {
  if (!pastaDosIndicesFixa.empty()) return pastaDosIndicesFixa;
  const std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  if (suporte.empty()) throw std::runtime_error("sem pasta de suporte do aplicativo para o índice do projeto");
  return suporte + "/indices_de_projeto";
}

std::string InteligenciaProjeto::_arquivoDoIndice(const std::string& raiz) const {
  return pastaDosIndices() + "/" + sha256(raiz) + ".json";
}

base::Tarefa<std::shared_ptr<const MapaDoProjeto>> InteligenciaProjeto::mapear(Projeto projeto) {
  if (projeto.onde != OndeMora::local) co_return nullptr;
  const std::string raiz = indice::_normalizar(projeto.caminho);
  std::error_code erro;
  if (projeto.caminho.empty() || !fs::is_directory(raiz, erro)) co_return nullptr;

  auto pendentes = alteracoesPendentes.find(raiz);
  const bool semPendencias = pendentes == alteracoesPendentes.end() || pendentes->second.empty();
  if (auto it = mapasEmMemoria.find(raiz);
      it != mapasEmMemoria.end() && agora() - it->second.lidoEm < kValidadeNaMemoria && semPendencias)
    co_return it->second.mapa;

  indice::PedidoDeConstrucao pedido;
  pedido.raiz = raiz;
  pedido.arquivoDoIndice = _arquivoDoIndice(raiz);
  pedido.agoraMs = emMs(agora());
  // Taken now: a change reported while the build runs makes a new set, so
  // the next call builds again.
  if (pendentes != alteracoesPendentes.end()) {
    pedido.pendentes = std::move(pendentes->second);
    alteracoesPendentes.erase(pendentes);
  }
  if (auto g = gravados_.find(raiz); g != gravados_.end()) {
    pedido.gravado = g->second.mapa;
    pedido.marcaDoGravado = g->second.marca;
  }
  const std::string arquivo = pedido.arquivoDoIndice;
  auto construir = base::emTrabalhador([pedido = std::move(pedido)] {
    fs::create_directories(fs::path(pedido.arquivoDoIndice).parent_path());
    return indice::construirMapa(pedido);
  });
  indice::MapaConstruido feito = co_await std::move(construir);

  auto mapa = std::make_shared<const MapaDoProjeto>(std::move(feito.mapa));
  mapasEmMemoria[raiz] = {agora(), mapa};
  construcoes[raiz] = {feito.lidos, feito.mantidos};
  gravados_[raiz] = {mapa, feito.marca};
  escopo_.disparar(_atualizarAtividadeGit(raiz, mapa, arquivo), "[inteligencia-projeto] atividade git");
  co_return mapa;
}

base::Tarefa<void> InteligenciaProjeto::_atualizarAtividadeGit(std::string raiz,
                                                               std::shared_ptr<const MapaDoProjeto> mapa,
                                                               std::string arquivo) {
  std::error_code erro;
  // A linked work tree's ".git" is a file: no history of its own here.
  if (!fs::is_directory(raiz + "/.git", erro)) co_return;

  SaidaProcessoGit saida;
  bool falhou = false;
  try {
    // The hardened runner: the person's repository configuration runs nothing here.
    // One commit may name every file of a big project.
    auto git = executarGitLocal("git", {"log", "-n", "120", "--name-only", "--pretty=format:"}, raiz, {}, kPrazoDoGit,
                                kLimiteListagemGit);
    saida = co_await std::move(git);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    falhou = true; // out of time (the child was killed) or git missing
  }
  if (falhou || saida.codigoSaida != 0) co_return;

  auto contar = base::emTrabalhador(
      [texto = std::move(saida.saida), mapa] { return contarNoHistorico(texto, *mapa); });
  ContagemOrdenada contagem = co_await std::move(contar);
  if (contagem.empty() || mesmasContagens(contagem, mapa->atividadeGit)) co_return;

  // Only over the very build this step started from, with nothing pending.
  auto aindaValido = [&] {
    auto it = mapasEmMemoria.find(raiz);
    if (it == mapasEmMemoria.end() || it->second.mapa->atualizadoEm != mapa->atualizadoEm) return false;
    auto p = alteracoesPendentes.find(raiz);
    return p == alteracoesPendentes.end() || p->second.empty();
  };
  if (!aindaValido()) co_return;
  auto novo = std::make_shared<MapaDoProjeto>(*mapa);
  novo->atividadeGit = std::move(contagem);
  std::shared_ptr<const MapaDoProjeto> pronto = novo;
  auto gravar = base::emTrabalhador([arquivo, pronto] { return indice::gravarIndice(arquivo, ".git.tmp", *pronto); });
  indice::MarcaDoArquivo marca;
  try {
    marca = co_await std::move(gravar);
  } catch (const std::exception& e) {
    g_debug("[inteligencia-projeto] atividade git não gravada: %s", e.what());
    co_return;
  }
  gravados_[raiz] = {pronto, marca};
  if (!aindaValido()) co_return;
  mapasEmMemoria[raiz] = {agora(), pronto};
}

void InteligenciaProjeto::invalidar(const std::optional<Projeto>& projeto, const std::string& caminho) {
  if (!projeto || projeto->onde != OndeMora::local) return;
  const std::string raiz = indice::_normalizar(projeto->caminho);
  const std::string absoluto = indice::_normalizar(fs::path(caminho).is_absolute() ? caminho : raiz + "/" + caminho);
  const std::string prefixo = raiz.ends_with('/') ? raiz : raiz + "/";
  if (absoluto != raiz && !absoluto.starts_with(prefixo)) return;
  alteracoesPendentes[raiz].insert(indice::_relativo(absoluto, raiz));
  mapasEmMemoria.erase(raiz);
}

ContagemOrdenada InteligenciaProjeto::linguagensRecentes() const {
  const auto limite = agora() - kJanelaDasLinguagens;
  ContagemOrdenada totais;
  for (const auto& [raiz, guardado] : mapasEmMemoria) {
    if (guardado.lidoEm < limite || !guardado.mapa) continue;
    for (const auto& [linguagem, n] : guardado.mapa->linguagens) {
      if (base::aparar(linguagem).empty() || n <= 0) continue;
      auto it = std::find_if(totais.begin(), totais.end(), [&](const auto& t) { return t.first == linguagem; });
      if (it == totais.end()) totais.emplace_back(linguagem, n);
      else it->second += n;
    }
  }
  std::stable_sort(totais.begin(), totais.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (totais.size() > 12) totais.resize(12);
  return totais;
}

std::vector<std::string> InteligenciaProjeto::nomesDeSimbolos(const std::string& texto, const std::string& caminho) {
  std::vector<std::string> r;
  for (const auto& s : indice::_simbolos(texto, indice::_linguagem(caminho))) {
    const std::string antes = s.substr(0, s.find(" · linha "));
    const std::size_t espaco = antes.rfind(' ');
    r.push_back(espaco == std::string::npos ? antes : antes.substr(espaco + 1));
  }
  return r;
}

} // namespace zerezi
