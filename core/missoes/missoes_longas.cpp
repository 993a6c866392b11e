#include "core/missoes/missoes_longas.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/preferencias/store.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {
namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

std::optional<std::string> lerArquivoDasMissoes(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

PoliticaMissaoLonga PoliticaMissaoLonga::daLoja(const Store& store) {
  PoliticaMissaoLonga p;
  p.missoesAtivas = store.tarefasLongasAtivas();
  p.continuarAutomaticamente = store.continuarTarefaLongaAutomaticamente();
  p.duracaoMaxima = std::chrono::minutes(store.duracaoMaximaTarefaLongaMinutos());
  p.maximoSimultaneas = static_cast<int>(store.maxTarefasLongasSimultaneas());
  p.perdaDeRede =
      store.perdaRedeTarefaLonga() == "pausar" ? ComportamentoPerdaMissao::pausar : ComportamentoPerdaMissao::aguardar;
  p.perdaDeSsh =
      store.perdaSshTarefaLonga() == "pausar" ? ComportamentoPerdaMissao::pausar : ComportamentoPerdaMissao::aguardar;
  p.orcamentoCentavos = std::clamp<std::int64_t>(store.orcamentoTarefaLongaCentavos(), 0, 1'073'741'824);
  return p;
}

MissoesLongas& MissoesLongas::instance() {
  static MissoesLongas m;
  return m;
}

void MissoesLongas::definirPastaParaTestes(std::string pasta) { pastaDeTestes_ = std::move(pasta); }

std::string MissoesLongas::caminhoDoArquivo() const {
  fs::path base;
  if (!pastaDeTestes_.empty()) {
    base = pastaDeTestes_;
  } else {
    const std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
    base = !suporte.empty() ? fs::path(suporte)
                            : fs::temp_directory_path() / ("zerezi-missoes-test-" + std::to_string(getpid()));
  }
  const fs::path pasta = base / "long_tasks";
  std::error_code ec;
  fs::create_directories(pasta, ec);
  return (pasta / "missions.json").string();
}

std::vector<std::string> MissoesLongas::_lerRegistros(const ordered_json& arquivo) {
  auto missoes = arquivo.find("missoes");
  if (missoes != arquivo.end() && !missoes->is_null() && !missoes->is_array())
    throw std::invalid_argument("missoes não é lista");
  std::vector<std::string> deFora;
  auto foraDaLeitura = [&](const char* lista, std::size_t i, const std::exception& e) {
    const auto* porque = dynamic_cast<const std::invalid_argument*>(&e);
    deFora.push_back(std::string(lista) + "[" + std::to_string(i) + "] (" + (porque ? e.what() : "ilegível") + ")");
  };
  if (missoes != arquivo.end() && missoes->is_array()) {
    for (std::size_t i = 0; i < missoes->size(); ++i) {
      const ordered_json& e = (*missoes)[i];
      if (!e.is_object()) continue;
      try {
        MissaoLonga m = MissaoLonga::fromJson(e);
        if (m.id.empty() || m.conversaId.empty()) continue;
        const std::string conversa = m.conversaId;
        missoes_.insert_or_assign(conversa, std::move(m));
      } catch (const std::exception& falha) {
        foraDaLeitura("missoes", i, falha);
      }
    }
  }
  auto regressoes = arquivo.find("regressoes");
  if (regressoes == arquivo.end() || regressoes->is_null()) return deFora;
  // The missions already read stay: a bad scenario list costs only itself.
  if (!regressoes->is_array()) {
    deFora.push_back("regressoes (não é lista)");
    return deFora;
  }
  for (std::size_t i = 0; i < regressoes->size(); ++i) {
    const ordered_json& e = (*regressoes)[i];
    if (!e.is_object()) continue;
    try {
      if (auto c = CenarioRegressaoMissao::fromJson(e)) regressoes_.push_back(std::move(*c));
    } catch (const std::exception& falha) {
      foraDaLeitura("regressoes", i, falha);
    }
  }
  return deFora;
}

base::Tarefa<void> MissoesLongas::carregar() {
  missoes_.clear();
  regressoes_.clear();
  arquivoInvalido_.clear();
  carregado_ = true;
  const std::string caminho = caminhoDoArquivo();
  const std::optional<std::string> texto = lerArquivoDasMissoes(caminho);
  if (!texto) co_return;
  std::string erro;
  bool registrosLidos = false;
  try {
    const ordered_json j = ordered_json::parse(*texto);
    if (!j.is_object()) throw std::invalid_argument("o arquivo não é um objeto");
    // Record by record: one unreadable record must not cost the others,
    // which the next write would otherwise drop from the file.
    const std::vector<std::string> deFora = _lerRegistros(j);
    registrosLidos = true;
    for (const auto& r : deFora) g_printerr("[missoes-longas] registro deixado de fora: %s\n", r.c_str());
    if (!deFora.empty()) erro = std::to_string(deFora.size()) + " registro(s) ilegível(is)";
  } catch (const ordered_json::parse_error& e) {
    // The parser's own message quotes the file, which holds requests.
    erro = "o arquivo não é JSON válido (byte " + std::to_string(e.byte) + ")";
  } catch (const std::exception& e) {
    erro = e.what();
  }
  if (!erro.empty()) {
    // A damaged file is copied aside before anything overwrites it.
    arquivoInvalido_ = caminho;
    std::string copia;
    std::string falhaDaCopia;
    try {
      auto preservar = ArquivoAtomico::preservarInvalido(caminho);
      copia = co_await std::move(preservar);
      arquivoInvalido_.clear();
    } catch (const std::exception& falha) {
      falhaDaCopia = falha.what();
    }
    if (!falhaDaCopia.empty())
      g_printerr("[missoes-longas] não foi possível preservar o estado inválido: %s\n", falhaDaCopia.c_str());
    g_printerr("[missoes-longas] estado %s: %s%s\n", registrosLidos ? "carregado em parte" : "não carregado",
               erro.c_str(), copia.empty() ? "" : (" (cópia: " + copia + ")").c_str());
    if (!registrosLidos) co_return;
  }
  notifyListeners();
}

base::Tarefa<void> MissoesLongas::salvamentoPendente() {
  auto vez = co_await gravacoes_.vez();
}

std::vector<MissaoLonga> MissoesLongas::tudo() const {
  std::vector<MissaoLonga> r;
  for (const auto& [_, m] : missoes_) r.push_back(m);
  std::stable_sort(r.begin(), r.end(),
                   [](const MissaoLonga& a, const MissaoLonga& b) { return a.atualizadaEm > b.atualizadaEm; });
  return r;
}

std::optional<MissaoLonga> MissoesLongas::daConversa(const std::string& conversaId) const {
  auto it = missoes_.find(conversaId);
  if (it == missoes_.end()) return std::nullopt;
  return it->second;
}

base::Tarefa<void> MissoesLongas::_persistir() {
  auto vez = co_await gravacoes_.vez();
  try {
    if (!arquivoInvalido_.empty()) {
      const std::string invalido = arquivoInvalido_;
      if (fs::exists(invalido)) {
        auto preservar = ArquivoAtomico::preservarInvalido(invalido);
        co_await std::move(preservar);
      }
      if (arquivoInvalido_ == invalido) arquivoInvalido_.clear();
    }
    // The state as it stands when this write's turn comes; a change made
    // meanwhile goes in the next write. The texts of the last write are this
    // write's alone (the chain runs one at a time), so only the missions that
    // changed since are copied for the worker.
    std::vector<const MissaoLonga*> emOrdem;
    emOrdem.reserve(missoes_.size());
    for (auto& [_, m] : missoes_) {
      m._registrarMarco();
      emOrdem.push_back(&m);
    }
    std::stable_sort(emOrdem.begin(), emOrdem.end(),
                     [](const MissaoLonga* a, const MissaoLonga* b) { return a->atualizadaEm > b->atualizadaEm; });
    std::vector<std::pair<std::string, std::optional<MissaoLonga>>> itens;
    itens.reserve(emOrdem.size());
    for (const MissaoLonga* m : emOrdem) {
      auto gravada = textosGravados_.find(m->conversaId);
      const bool igual = gravada != textosGravados_.end() && gravada->second.first == *m;
      itens.emplace_back(m->conversaId, igual ? std::nullopt : std::optional<MissaoLonga>(*m));
    }
    // Hundreds of missions take longer than a frame to encode, and as long
    // to free: both happen on the worker, which empties its captures itself.
    auto codificar = base::emTrabalhador(
        [itens = std::move(itens), cenarios = regressoes(), textos = &textosGravados_]() mutable {
          auto estes = std::move(itens);
          const std::vector<CenarioRegressaoMissao> esses = std::move(cenarios);
          auto antigos = std::move(*textos);
          textos->clear();
          std::vector<std::uint8_t> bytes;
          auto somar = [&bytes](std::string_view t) { bytes.insert(bytes.end(), t.begin(), t.end()); };
          somar(R"({"versao":2,"missoes":[)");
          for (std::size_t i = 0; i < estes.size(); ++i) {
            auto& [conversa, mudou] = estes[i];
            auto anterior = antigos.extract(conversa);
            std::pair<MissaoLonga, std::string> par;
            if (mudou) {
              par.first = std::move(*mudou);
              par.second = par.first.toJson().dump(-1, ' ', false, ordered_json::error_handler_t::replace);
            } else {
              par = std::move(anterior.mapped());
            }
            if (i > 0) somar(",");
            somar(par.second);
            textos->insert_or_assign(conversa, std::move(par));
          }
          ordered_json regressoes = ordered_json::array();
          for (const auto& c : esses) regressoes.push_back(c.toJson());
          somar(R"(],"regressoes":)");
          somar(regressoes.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
          somar("}");
          return bytes;
        });
    std::vector<std::uint8_t> bytes = co_await codificar;
    auto gravar = ArquivoAtomico::gravarBytes(caminhoDoArquivo(), std::move(bytes));
    co_await std::move(gravar);
  } catch (const std::exception& e) {
    g_printerr("[missoes-longas] falha ao persistir: %s\n", e.what());
    throw;
  }
}

base::Tarefa<void> MissoesLongas::registrarTarefa(std::int64_t agora, std::string conversaId, std::string tarefaId) {
  auto it = missoes_.find(conversaId);
  if (it == missoes_.end() || !it->second.emAndamento() || tarefaId.empty()) co_return;
  auto& m = it->second;
  if (std::any_of(m.tarefas.begin(), m.tarefas.end(), [&](const TarefaDaMissao& t) { return t.id == tarefaId; }))
    co_return;
  m.tarefas.push_back({.id = tarefaId, .iniciadaEm = agora});
  m.estado = EstadoMissaoLonga::aguardandoTarefa;
  m.proximoPasso = "Aguardando a tarefa " + tarefaId + " terminar.";
  m.atualizadaEm = agora;
  auto gravar = _persistir();
  co_await std::move(gravar);
  notifyListeners();
}

base::Tarefa<bool> MissoesLongas::concluirTarefa(std::int64_t agora, std::string conversaId, std::string resumo, bool ok,
                                                 std::string tarefaId) {
  auto it = missoes_.find(conversaId);
  if (it == missoes_.end()) co_return false;
  auto& m = it->second;
  auto alvo =
      std::find_if(m.tarefas.begin(), m.tarefas.end(), [&](const TarefaDaMissao& t) { return t.id == tarefaId; });
  if (alvo == m.tarefas.end()) co_return false;
  auto pendente = [](const TarefaDaMissao& t) { return t.pendente(); };
  // A repeated end of the same task changes nothing.
  if (!alvo->pendente()) co_return std::none_of(m.tarefas.begin(), m.tarefas.end(), pendente);
  alvo->terminouEm = agora;
  alvo->ok = ok;
  alvo->resumo = _cortar(resumo, 4000);
  const bool nenhumaPendente = std::none_of(m.tarefas.begin(), m.tarefas.end(), pendente);
  // The next cycle checks the result before the mission moves on.
  m.estado = EstadoMissaoLonga::aguardandoTarefa;
  m.proximoPasso = nenhumaPendente ? "Tarefas concluídas; conferindo o resultado antes de prosseguir."
                                   : "Outras tarefas duráveis ainda estão em execução.";
  m.atualizadaEm = agora;
  auto gravar = _persistir();
  co_await std::move(gravar);
  notifyListeners();
  co_return nenhumaPendente;
}

base::Tarefa<bool> MissoesLongas::pausar(std::string conversaId, std::string motivo) {
  auto it = missoes_.find(conversaId);
  if (it == missoes_.end() || !it->second.emAndamento()) co_return false;
  it->second.estado = EstadoMissaoLonga::pausada;
  it->second.proximoPasso = std::move(motivo);
  it->second.atualizadaEm = g_get_real_time() / 1000;
  auto gravar = _persistir();
  co_await std::move(gravar);
  notifyListeners();
  co_return true;
}

std::string MissoesLongas::_cortar(std::string_view texto, std::size_t n) {
  if (base::comprimentoUtf16(texto) <= n) return std::string(texto);
  return base::cortarUtf16(texto, n) + "…";
}

} // namespace zerezi
