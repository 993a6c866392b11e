#include "core/missoes/missoes_longas.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/preferencias/store.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {
namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

constexpr std::pair<EstadoMissaoLonga, const char*> kEstadosDaMissao[] = {
    {EstadoMissaoLonga::ativa, "ativa"},
    {EstadoMissaoLonga::aguardandoTarefa, "aguardandoTarefa"},
    {EstadoMissaoLonga::aguardandoRede, "aguardandoRede"},
    {EstadoMissaoLonga::aguardandoSsh, "aguardandoSsh"},
    {EstadoMissaoLonga::aguardandoContinuacao, "aguardandoContinuacao"},
    {EstadoMissaoLonga::pausada, "pausada"},
    {EstadoMissaoLonga::concluida, "concluida"},
    {EstadoMissaoLonga::limiteAtingido, "limiteAtingido"},
    {EstadoMissaoLonga::parada, "parada"},
};

std::int64_t inteiroDaMissao(const ordered_json& j, const char* chave, std::int64_t padrao) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return padrao;
  if (!it->is_number()) throw std::invalid_argument(std::string(chave) + " não é número");
  return base::campo::comoInteiro(*it).value_or(padrao);
}

std::optional<std::int64_t> inteiroOpcionalDaMissao(const ordered_json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (!it->is_number()) throw std::invalid_argument(std::string(chave) + " não é número");
  return base::campo::comoInteiro(*it);
}

const ordered_json* listaDaMissao(const ordered_json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return nullptr;
  if (!it->is_array()) throw std::invalid_argument(std::string(chave) + " não é lista");
  return &*it;
}

std::optional<std::string> lerArquivoDasMissoes(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

const char* nomeDoEstadoDaMissao(EstadoMissaoLonga estado) {
  for (const auto& [e, nome] : kEstadosDaMissao)
    if (e == estado) return nome;
  return "pausada";
}

bool MissaoLonga::emAndamento() const {
  return estado == EstadoMissaoLonga::ativa || estado == EstadoMissaoLonga::aguardandoTarefa ||
         estado == EstadoMissaoLonga::aguardandoRede || estado == EstadoMissaoLonga::aguardandoSsh;
}

MissaoLonga MissaoLonga::fromJson(const ordered_json& j) {
  MissaoLonga m;
  m.guardado_ = ValorJson(j);
  m.id = base::campo::formaDeTexto(j, "id");
  m.conversaId = base::campo::formaDeTexto(j, "conversa_id");
  m.pedido = base::campo::formaDeTexto(j, "pedido");
  m.provedorId = base::campo::formaDeTexto(j, "provedor_id");
  m.modelo = base::campo::formaDeTexto(j, "modelo");
  m.iniciadaEm = inteiroDaMissao(j, "iniciada_em", 0);
  m.atualizadaEm = inteiroDaMissao(j, "atualizada_em", 0);
  const std::string estado = base::campo::formaDeTexto(j, "estado");
  for (const auto& [e, nome] : kEstadosDaMissao)
    if (estado == nome) m.estado = e;
  m.ciclo = inteiroDaMissao(j, "ciclo", 0);
  if (const ordered_json* plano = listaDaMissao(j, "plano"))
    for (const auto& e : *plano)
      if (std::string item = base::campo::comoTexto(e); !base::aparar(item).empty()) m.plano.push_back(item);
  m.ultimaMensagemId = base::campo::formaDeTexto(j, "ultima_mensagem_id");
  m.ultimoCheckpoint = base::campo::formaDeTexto(j, "ultimo_checkpoint");
  m.proximoPasso = base::campo::formaDeTexto(j, "proximo_passo");
  m.executor = base::campo::formaDeTexto(j, "executor");
  m.projetoId = base::campo::formaDeTexto(j, "projeto_id");
  m.executorId = base::campo::formaDeTexto(j, "executor_id");
  m.orcamentoMaximoCentavos = inteiroOpcionalDaMissao(j, "orcamento_maximo_centavos");
  m.custoCentavos = inteiroDaMissao(j, "custo_centavos", 0);
  m.assinaturaProgresso = base::campo::formaDeTexto(j, "assinatura_progresso");
  m.repeticoesSemProgresso = inteiroDaMissao(j, "repeticoes_sem_progresso", 0);
  if (const ordered_json* falhas = listaDaMissao(j, "falhas")) {
    for (const auto& e : *falhas) {
      if (!e.is_object()) continue;
      m.falhas.push_back({.em = inteiroDaMissao(e, "em", 0),
                          .motivo = base::campo::formaDeTexto(e, "motivo"),
                          .codigo = base::campo::formaDeTexto(e, "codigo", "falha_nao_classificada"),
                          .tipo = tipoDeFalhaPeloNome(base::campo::formaDeTexto(e, "tipo")),
                          .acao = acaoDeRecuperacaoPeloNome(base::campo::formaDeTexto(e, "acao"))});
    }
  }
  if (const ordered_json* tarefas = listaDaMissao(j, "tarefas")) {
    for (const auto& e : *tarefas) {
      if (!e.is_object()) continue;
      TarefaDaMissao t;
      t.id = base::campo::formaDeTexto(e, "id");
      if (t.id.empty()) continue;
      t.iniciadaEm = inteiroDaMissao(e, "iniciada_em", 0);
      t.terminouEm = inteiroOpcionalDaMissao(e, "terminou_em");
      if (auto ok = e.find("ok"); ok != e.end() && !ok->is_null()) {
        if (!ok->is_boolean()) throw std::invalid_argument("ok não é booleano");
        t.ok = ok->get<bool>();
      }
      t.resumo = base::campo::formaDeTexto(e, "resumo");
      m.tarefas.push_back(std::move(t));
    }
  }
  return m;
}

ordered_json MissaoLonga::toJson() const {
  ordered_json j = guardado_.json().is_object() ? guardado_.json() : ordered_json::object();
  j["id"] = id;
  j["conversa_id"] = conversaId;
  j["pedido"] = pedido;
  j["provedor_id"] = provedorId;
  j["modelo"] = modelo;
  j["iniciada_em"] = iniciadaEm;
  j["atualizada_em"] = atualizadaEm;
  j["estado"] = nomeDoEstadoDaMissao(estado);
  j["ciclo"] = ciclo;
  j["plano"] = plano;
  j["ultima_mensagem_id"] = ultimaMensagemId;
  j["ultimo_checkpoint"] = ultimoCheckpoint;
  j["proximo_passo"] = proximoPasso;
  j["executor"] = executor;
  j["projeto_id"] = projetoId;
  j["executor_id"] = executorId;
  if (orcamentoMaximoCentavos)
    j["orcamento_maximo_centavos"] = *orcamentoMaximoCentavos;
  else
    j.erase("orcamento_maximo_centavos");
  j["custo_centavos"] = custoCentavos;
  j["assinatura_progresso"] = assinaturaProgresso;
  j["repeticoes_sem_progresso"] = repeticoesSemProgresso;
  ordered_json falhasJ = ordered_json::array();
  for (const auto& f : falhas)
    falhasJ.push_back({{"em", f.em},
                       {"motivo", f.motivo},
                       {"codigo", f.codigo},
                       {"tipo", nomeDaFalhaOperacional(f.tipo)},
                       {"acao", nomeDaAcaoDeRecuperacao(f.acao)}});
  j["falhas"] = std::move(falhasJ);
  ordered_json tarefasJ = ordered_json::array();
  for (const auto& t : tarefas) {
    ordered_json e = {{"id", t.id}, {"iniciada_em", t.iniciadaEm}};
    if (t.terminouEm) e["terminou_em"] = *t.terminouEm;
    if (t.ok) e["ok"] = *t.ok;
    if (!t.resumo.empty()) e["resumo"] = t.resumo;
    tarefasJ.push_back(std::move(e));
  }
  j["tarefas"] = std::move(tarefasJ);
  return j;
}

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

base::Tarefa<void> MissoesLongas::carregar() {
  missoes_.clear();
  arquivoInvalido_.clear();
  carregado_ = true;
  const std::string caminho = caminhoDoArquivo();
  const std::optional<std::string> texto = lerArquivoDasMissoes(caminho);
  if (!texto) co_return;
  std::string erro;
  try {
    const ordered_json j = ordered_json::parse(*texto);
    if (!j.is_object()) throw std::invalid_argument("o arquivo não é um objeto");
    if (const ordered_json* lista = listaDaMissao(j, "missoes")) {
      for (const auto& e : *lista) {
        if (!e.is_object()) continue;
        MissaoLonga m = MissaoLonga::fromJson(e);
        if (m.id.empty() || m.conversaId.empty()) continue;
        missoes_[m.conversaId] = std::move(m);
      }
    }
    listaDaMissao(j, "regressoes");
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
    g_printerr("[missoes-longas] estado não carregado: %s%s\n", erro.c_str(),
               copia.empty() ? "" : (" (cópia: " + copia + ")").c_str());
    co_return;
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
      if (fs::exists(arquivoInvalido_)) {
        auto preservar = ArquivoAtomico::preservarInvalido(arquivoInvalido_);
        co_await std::move(preservar);
      }
      arquivoInvalido_.clear();
    }
    // Written as it stands when this write's turn comes; scenarios of the
    // file are kept by the mission centre, which this build has not.
    ordered_json missoes = ordered_json::array();
    for (const auto& m : tudo()) missoes.push_back(m.toJson());
    ordered_json j = {{"versao", 2}, {"missoes", std::move(missoes)}, {"regressoes", ordered_json::array()}};
    auto gravar = ArquivoAtomico::gravarTexto(caminhoDoArquivo(), j.dump());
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
