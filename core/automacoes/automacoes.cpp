#include "core/automacoes/automacoes.hpp"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "core/automacoes/automacoes_privado.hpp"
#include "base/texto.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "data/log_local.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace fs = std::filesystem;

namespace zerezi {

namespace {

using automacoes_detalhe::textoDaFalha;

using nlohmann::json;
using nlohmann::ordered_json;

constexpr int kIntervaloMinimo = 15;
constexpr int kIntervaloMaximo = 525'600;
// The widest instant a stored date may hold, either side of the epoch.
constexpr std::int64_t kDataExtrema = 8'640'000'000'000'000;

std::optional<std::string>& pastaDeTeste() {
  static std::optional<std::string> p;
  return p;
}

std::string textoDe(const json& m, const char* chave) { return base::campo::formaDeTexto(m, chave); }
std::string aparadoDe(const json& m, const char* chave) { return base::aparar(textoDe(m, chave)); }

// A number truncated toward zero; none when missing or null; anything else
// is a damaged record.
std::optional<std::int64_t> numeroDe(const json& m, const char* chave) {
  auto it = m.find(chave);
  if (it == m.end() || it->is_null()) return std::nullopt;
  if (!it->is_number()) throw std::invalid_argument(std::string("campo numérico inválido: ") + chave);
  return base::campo::comoInteiro(*it);
}

std::optional<std::int64_t> dataDe(const json& m, const char* chave) {
  auto v = numeroDe(m, chave);
  if (v && (*v > kDataExtrema || *v < -kDataExtrema))
    throw std::out_of_range(std::string("data fora do intervalo: ") + chave);
  return v;
}

int intervaloLimitado(std::int64_t minutos) {
  return static_cast<int>(std::clamp<std::int64_t>(minutos, kIntervaloMinimo, kIntervaloMaximo));
}

bool exatamente(const json& m, const char* chave, bool valor) {
  auto it = m.find(chave);
  return it != m.end() && it->is_boolean() && it->get<bool>() == valor;
}

std::string pastaDoArquivo() {
  if (pastaDeTeste()) return *pastaDeTeste() + "/automations";
  std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  if (suporte.empty())
    suporte = plataforma::pastaTemporaria() + "/zerezi-automations-test-" + std::to_string(getpid());
  return suporte + "/automations";
}

// Empty when there is no file; raises when it cannot be read.
std::optional<std::string> lerArquivo(const std::string& caminho) {
  std::error_code ec;
  if (!fs::exists(caminho, ec)) return std::nullopt;
  std::ifstream f(caminho, std::ios::binary);
  if (!f) throw std::runtime_error("não foi possível ler o arquivo de automações");
  std::ostringstream s;
  s << f.rdbuf();
  if (f.bad()) throw std::runtime_error("não foi possível ler o arquivo de automações");
  return s.str();
}

} // namespace

std::string nomeDaFrequencia(FrequenciaAutomacao f) {
  switch (f) {
  case FrequenciaAutomacao::umaVez: return "umaVez";
  case FrequenciaAutomacao::aCadaHora: return "aCadaHora";
  case FrequenciaAutomacao::diariamente: return "diariamente";
  case FrequenciaAutomacao::semanalmente: return "semanalmente";
  }
  return {};
}

std::optional<FrequenciaAutomacao> frequenciaPorNome(const std::string& nome) {
  for (auto f : {FrequenciaAutomacao::umaVez, FrequenciaAutomacao::aCadaHora, FrequenciaAutomacao::diariamente,
                 FrequenciaAutomacao::semanalmente})
    if (nomeDaFrequencia(f) == nome) return f;
  return std::nullopt;
}

nlohmann::ordered_json Automacao::toJson() const {
  ordered_json j;
  j["id"] = id;
  if (!dazudirId.empty()) j["dazudir_id"] = dazudirId;
  j["intervalo_minutos"] = intervaloMinutos;
  j["titulo"] = titulo;
  j["instrucao"] = instrucao;
  j["conversa_id"] = conversaId;
  j["frequencia"] = nomeDaFrequencia(frequencia);
  j["proxima_execucao"] = proximaExecucao;
  j["ativa"] = ativa;
  j["executando"] = executando;
  if (ultimaExecucao) j["ultima_execucao"] = *ultimaExecucao;
  if (!ultimoEstado.empty()) j["ultimo_estado"] = ultimoEstado;
  if (!ultimaTarefaId.empty()) j["ultima_tarefa_id"] = ultimaTarefaId;
  j["execucoes"] = execucoes;
  if (!aparelhoId.empty()) j["aparelho_id"] = aparelhoId;
  if (!perfil.empty()) j["perfil"] = perfil;
  if (!provedorId.empty()) j["provedor_id"] = provedorId;
  if (!modelo.empty()) j["modelo"] = modelo;
  j["revisao"] = revisao;
  j["pendente_sync"] = pendenteSync;
  j["executar_agora_em"] = executarAgoraEm;
  j["executar_agora_confirmado_em"] = executarAgoraConfirmadoEm;
  return j;
}

std::optional<Automacao> Automacao::fromJson(const nlohmann::json& m, bool recuperarInterrompida) {
  if (!m.is_object()) return std::nullopt;
  // Every number is read before a record is refused, so a damaged field is
  // reported whatever else the record lacks.
  const auto intervalo = numeroDe(m, "intervalo_minutos");
  const auto proxima = dataDe(m, "proxima_execucao");
  const auto ultima = dataDe(m, "ultima_execucao");
  const auto execucoes = numeroDe(m, "execucoes");
  const auto revisao = numeroDe(m, "revisao");
  const auto pedido = numeroDe(m, "executar_agora_em");
  const auto confirmado = numeroDe(m, "executar_agora_confirmado_em");

  Automacao a;
  a.id = aparadoDe(m, "id");
  a.conversaId = aparadoDe(m, "conversa_id");
  a.instrucao = aparadoDe(m, "instrucao");
  const auto frequencia = frequenciaPorNome(textoDe(m, "frequencia"));
  if (a.id.empty() || a.conversaId.empty() || a.instrucao.empty() || !frequencia || !proxima || *proxima <= 0)
    return std::nullopt;
  a.titulo = aparadoDe(m, "titulo");
  a.perfil = aparadoDe(m, "perfil");
  a.dazudirId = textoDe(m, "dazudir_id");
  a.intervaloMinutos = intervaloLimitado(intervalo.value_or(60));
  a.provedorId = aparadoDe(m, "provedor_id");
  a.modelo = aparadoDe(m, "modelo");
  a.frequencia = *frequencia;
  a.proximaExecucao = *proxima;
  a.ativa = !exatamente(m, "ativa", false);
  a.ultimaExecucao = ultima;
  a.ultimoEstado = textoDe(m, "ultimo_estado");
  const bool rodava = exatamente(m, "executando", true);
  if (recuperarInterrompida) {
    a.executando = false;
    if (rodava) a.ultimoEstado = "interrompida";
  } else {
    a.executando = rodava;
  }
  a.ultimaTarefaId = textoDe(m, "ultima_tarefa_id");
  a.execucoes = execucoes.value_or(0);
  a.aparelhoId = aparadoDe(m, "aparelho_id");
  a.revisao = revisao.value_or(0);
  a.pendenteSync = !exatamente(m, "pendente_sync", false);
  a.executarAgoraEm = pedido.value_or(0);
  a.executarAgoraConfirmadoEm = confirmado.value_or(0);
  return a;
}

Automacoes& Automacoes::instance() {
  static Automacoes a;
  return a;
}

Automacoes::Automacoes() : gravacoes_(std::make_unique<banco::Fila>()) {}
Automacoes::~Automacoes() = default;

std::string Automacoes::arquivo() { return pastaDoArquivo() + "/automations.json"; }

void Automacoes::definirPastaParaTestes(std::optional<std::string> pasta) { pastaDeTeste() = std::move(pasta); }

std::int64_t Automacoes::agoraMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(agora().time_since_epoch()).count();
}

base::Tarefa<void> Automacoes::carregar() {
  lista_.clear();
  apagadas.clear();
  arquivoInvalido_.reset();
  const std::string caminho = arquivo();
  std::string erro;
  try {
    auto ler = base::emTrabalhador([caminho] { return lerArquivo(caminho); });
    const std::optional<std::string> texto = co_await std::move(ler);
    if (texto) {
      // In file order: the tombstones reach the account in the order they were made.
      ordered_json raiz;
      try {
        raiz = ordered_json::parse(*texto);
      } catch (const json::parse_error& e) {
        // The parser's message quotes the file, and the file holds prompts.
        throw std::runtime_error("o arquivo de automações não é JSON válido (byte " + std::to_string(e.byte) + ")");
      }
      if (!raiz.is_object()) throw std::runtime_error("o arquivo de automações não é um objeto");
      const ordered_json* itens = base::campo::membro(raiz, "automacoes");
      if (itens && !itens->is_array()) throw std::runtime_error("'automacoes' não é uma lista");
      if (itens) {
        for (const auto& item : *itens) {
          if (!item.is_object()) continue;
          if (auto a = Automacao::fromJson(json(item), true)) lista_.push_back(std::move(*a));
        }
      }
      if (const ordered_json* mortas = base::campo::membro(raiz, "apagadas"); mortas && mortas->is_object()) {
        for (const auto& [chave, valor] : mortas->items()) {
          json entrada = {{"v", valor}};
          const std::int64_t revisao = numeroDe(entrada, "v").value_or(0);
          std::string id = base::aparar(chave);
          if (!id.empty()) apagadas[id] = revisao;
        }
      }
    }
  } catch (...) {
    erro = textoDaFalha(std::current_exception());
  }
  if (!erro.empty()) {
    // What was read before the failure stays; the file is copied aside
    // before any save may replace it.
    arquivoInvalido_ = caminho;
    std::optional<std::string> copia;
    try {
      auto preservar = ArquivoAtomico::preservarInvalido(caminho);
      copia = co_await std::move(preservar);
      arquivoInvalido_.reset();
    } catch (...) {
      LogLocal::instance().registrar("automacoes_estado_backup_falhou",
                                     json{{"erro", textoDaFalha(std::current_exception())}}, NivelDoLog::erro);
    }
    json dados = {{"erro", erro}};
    if (copia) dados["copia_preservada"] = *copia;
    LogLocal::instance().registrar("automacoes_estado_invalido", dados, NivelDoLog::erro);
  }

  const std::int64_t agora = agoraMs();
  atrasadasNoInicio_.clear();
  for (const auto& a : lista_)
    if (a.proximaExecucao <= agora) atrasadasNoInicio_.insert(a.id);
  pararOrelogio();
  relogio_ = std::make_unique<base::EscopoDeTarefas>();
  pararRelogio_.emplace();
  relogio_->disparar(relogio(*pararRelogio_), "relógio das automações");
  notifyListeners();
}

void Automacoes::pararOrelogio() {
  if (pararRelogio_) pararRelogio_->cancelar();
  pararRelogio_.reset();
  relogio_.reset();
}

base::Tarefa<void> Automacoes::relogio(base::Cancelamento parar) {
  for (;;) {
    co_await base::esperar(kIntervalo, parar);
    // A tick does not wait for the last check; a failed check ends alone.
    verificacoes_.disparar(verificarVencidas(), "verificar as automações vencidas");
  }
}

base::Tarefa<void> Automacoes::encerrar() {
  pararOrelogio();
  auto vez = co_await gravacoes_->vez();
}

base::Tarefa<void> Automacoes::_persistir() {
  auto vez = co_await gravacoes_->vez();
  try {
    if (arquivoInvalido_) {
      const std::string invalido = *arquivoInvalido_;
      std::error_code ec;
      if (fs::exists(invalido, ec)) {
        auto preservar = ArquivoAtomico::preservarInvalido(invalido);
        co_await std::move(preservar);
      }
      if (arquivoInvalido_ == invalido) arquivoInvalido_.reset();
    }
    // The store as it stands when this save's turn comes.
    ordered_json lista = ordered_json::array();
    for (const auto& a : lista_) lista.push_back(a.toJson());
    ordered_json mortas = ordered_json::object();
    for (const auto& [id, revisao] : apagadas) mortas[id] = revisao;
    ordered_json raiz;
    raiz["versao"] = 1;
    raiz["automacoes"] = std::move(lista);
    raiz["apagadas"] = std::move(mortas);
    const std::string texto = raiz.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    auto gravar = ArquivoAtomico::gravarBytes(arquivo(), std::vector<std::uint8_t>(texto.begin(), texto.end()));
    co_await std::move(gravar);
  } catch (...) {
    g_printerr("[automacoes] falha ao persistir: %s\n", textoDaFalha(std::current_exception()).c_str());
    throw;
  }
}

base::Tarefa<void> Automacoes::_concluirMudanca() {
  co_await _persistir();
  notifyListeners();
  _pedirSincronia();
}

void Automacoes::_pedirSincronia() {
  if (sincronizarConta) sincronizarConta();
}

std::vector<Automacao> Automacoes::daConversa(const std::string& conversaId) const {
  std::vector<Automacao> r;
  for (const auto& a : lista_)
    if (a.conversaId == conversaId) r.push_back(a);
  return r;
}

std::optional<Automacao> Automacoes::porId(const std::string& id) const {
  if (const Automacao* a = _achar(id)) return *a;
  return std::nullopt;
}

Automacao* Automacoes::_achar(const std::string& id) {
  for (auto& a : lista_)
    if (a.id == id) return &a;
  return nullptr;
}

const Automacao* Automacoes::_achar(const std::string& id) const {
  return const_cast<Automacoes*>(this)->_achar(id);
}

base::Tarefa<Automacao> Automacoes::criar(NovaAutomacao nova) {
  Automacao a;
  a.instrucao = base::aparar(nova.instrucao);
  a.conversaId = base::aparar(nova.conversaId);
  if (a.instrucao.empty() || a.conversaId.empty())
    throw std::invalid_argument("Automação precisa de conversa e instrução.");
  std::int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(agora().time_since_epoch()).count();
  // Two made within one microsecond would share an id.
  if (micros <= ultimoMicros_) micros = ultimoMicros_ + 1;
  ultimoMicros_ = micros;
  a.id = "auto-" + std::to_string(micros);
  a.titulo = base::aparar(nova.titulo);
  if (a.titulo.empty()) a.titulo = "Automação";
  a.frequencia = nova.frequencia;
  a.proximaExecucao = nova.proximaExecucao;
  a.aparelhoId = aparelhoId;
  a.perfil = base::aparar(nova.perfil);
  a.provedorId = base::aparar(nova.provedorId);
  a.modelo = base::aparar(nova.modelo);
  // Made here: it runs here.
  co_await _ligarAquiSeHouverStore(a.id);
  lista_.push_back(a);
  notifyListeners();
  co_await _persistir();
  _pedirSincronia();
  co_return a;
}

base::Tarefa<void> Automacoes::atualizar(EdicaoAutomacao e) {
  const std::string instrucao = base::aparar(e.instrucao);
  Automacao* achada = _achar(e.id);
  if (!achada || instrucao.empty()) throw std::invalid_argument("Automação inválida ou sem instrução.");
  if (achada->executando) throw std::logic_error("Não é possível editar uma automação em execução.");
  const std::string id = achada->id;
  // Changed here: it runs here.
  co_await _ligarAquiSeHouverStore(id);
  Automacao* a = _achar(id);
  if (!a) throw std::invalid_argument("Automação inválida ou sem instrução.");
  if (a->executando) throw std::logic_error("Não é possível editar uma automação em execução.");
  a->revisao += 1;
  a->titulo = base::aparar(e.titulo);
  if (a->titulo.empty()) a->titulo = "Automação";
  a->instrucao = instrucao;
  if (e.perfil) a->perfil = base::aparar(*e.perfil);
  if (e.provedorId) a->provedorId = base::aparar(*e.provedorId);
  if (e.modelo) a->modelo = base::aparar(*e.modelo);
  a->frequencia = e.frequencia;
  if (e.intervaloMinutos) a->intervaloMinutos = intervaloLimitado(*e.intervaloMinutos);
  a->proximaExecucao = e.proximaExecucao;
  a->pendenteSync = true;
  co_await _concluirMudanca();
}

base::Tarefa<void> Automacoes::definirAtiva(std::string id, bool ativa) {
  Automacao* a = _achar(id);
  if (!a) co_return;
  a->ativa = ativa;
  a->pendenteSync = true;
  co_await _concluirMudanca();
}

base::Tarefa<void> Automacoes::excluir(std::string id) {
  Automacao* a = _achar(id);
  if (!a) co_return;
  apagadas[id] = a->revisao;
  std::erase_if(lista_, [&id](const Automacao& x) { return x.id == id; });
  co_await _concluirMudanca();
}

base::Tarefa<void> Automacoes::_ligarAquiSeHouverStore(std::string id) {
  if (!store_.entregue() || ligadaAqui(id)) co_return;
  co_await ligarAqui(std::move(id), true);
}

void Automacoes::esvaziarParaTestes() {
  lista_.clear();
  apagadas.clear();
  emDespacho_.clear();
  atrasadasNoInicio_.clear();
  arquivoInvalido_.reset();
}

} // namespace zerezi
