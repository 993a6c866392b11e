// The engine of the active model, the local provider profile it offers,
// switching the local AI on and off, and what the pages read of the models.
#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "data/preferencias/tarefa_longa.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/ia_local_interno.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

std::string nomeBase(const std::string& caminho) {
  const auto barra = caminho.find_last_of('/');
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

base::Tarefa<PedidoDoMotor> falharCom(std::string texto) {
  throw std::runtime_error(texto);
  co_return PedidoDoMotor{};
}

bool ativoNoDownload(EstadoDoDownload e) {
  return e == EstadoDoDownload::baixando || e == EstadoDoDownload::naFila || e == EstadoDoDownload::conferindo;
}

} // namespace

// ---- models on this computer ----

base::Tarefa<void> IaLocal::atualizarModelosNoPc() {
  auto procurar = procurarModelosNoPc(pastaDeModelos(), pastasConhecidas ? *pastasConhecidas : PastasConhecidas::doProcesso());
  modelosNoPc_ = co_await std::move(procurar);
  // Each file's header is read at most once while the application runs.
  const auto modelos = modelosNoPc_;
  for (const auto& m : modelos) {
    if (cabecalhos_.contains(m.caminho)) continue;
    auto ler = LeitorGguf::ler(m.caminho);
    auto cabecalho = co_await std::move(ler);
    cabecalhos_.emplace(m.caminho, std::move(cabecalho));
  }
  notifyListeners();
}

std::string IaLocal::pastaDeModelos() const {
  return config_.pastaDeModelos.empty() ? pastaPadraoDeModelos() : config_.pastaDeModelos;
}
std::string IaLocal::pastaPadraoDeModelos() const {
  return (pastasConhecidas ? *pastasConhecidas : PastasConhecidas::doProcesso()).pastaPadraoDeModelos();
}

std::optional<ModeloNoPc> IaLocal::jaBaixado(const ModeloParaBaixar& modelo) const {
  std::set<std::string> nomes;
  for (const auto& a : modelo.arquivos) nomes.insert(nomeBase(a.nome));
  for (const auto& m : modelosNoPc_)
    if (nomes.contains(nomeBase(m.caminho))) return m;
  return std::nullopt;
}

std::optional<ModeloNoPc> IaLocal::modeloAtivo() const {
  if (config_.modeloAtivo.empty()) return std::nullopt;
  for (const auto& m : modelosNoPc_)
    if (m.caminho == config_.modeloAtivo) return m;
  return std::nullopt;
}

// ---- profile and fit ----

AnalisesDoComputador& IaLocal::_analises() {
  if (!d_->analises) {
    AnalisesDoComputador::Ganchos g;
    g.pastaDeModelos = [this] { return pastaDeModelos(); };
    g.pedidoDoMotorLigado = [this]() -> std::shared_ptr<const void> {
      if (motor().estado() != EstadoDoMotor::ligado) return nullptr;
      return motor().pedido();
    };
    d_->analises = std::make_unique<AnalisesDoComputador>(
        fabricaDoAnalisador ? fabricaDoAnalisador() : AnalisadorDoComputador::deVerdade(), std::move(g));
    d_->analises->adicionarOuvinte([this] {
      if (!d_->morrendo) notifyListeners();
    });
  }
  return *d_->analises;
}

base::Tarefa<PerfilDoComputador> IaLocal::analisar() { return _analises().analisar(); }

const std::optional<PerfilDoComputador>& IaLocal::perfil() const {
  return d_->analises ? d_->analises->perfil() : d_->semPerfil;
}
bool IaLocal::analisando() const { return d_->analises && d_->analises->analisando(); }

std::optional<PerfilDoComputador> IaLocal::perfilParaPlanejar() const {
  const auto& p = perfil();
  if (!p) return std::nullopt;
  const MotorLocal& m = motor();
  // Measured while this very engine held its memory: give that memory back.
  if (m.estado() == EstadoDoMotor::ligado && m.pedido() && d_->analises->pedidoNaAnalise() &&
      d_->analises->pedidoNaAnalise().get() == static_cast<const void*>(m.pedido().get()))
    return liberarBuffersDoMotor(*p, m.memoriaGpuAlocada().value_or(0), m.memoriaRamAlocada().value_or(0));
  return p;
}

EspecificacaoDoModelo IaLocal::especificacaoDe(const ModeloNoPc& modelo) const {
  std::optional<CabecalhoGguf> cabecalho;
  if (auto it = cabecalhos_.find(modelo.caminho); it != cabecalhos_.end()) cabecalho = it->second;
  const ModeloParaBaixar* entrada = nullptr;
  const std::string base = nomeBase(modelo.caminho);
  for (const auto& c : catalogo) {
    if (std::any_of(c.arquivos.begin(), c.arquivos.end(), [&](const auto& a) { return nomeBase(a.nome) == base; })) {
      entrada = &c;
      break;
    }
  }
  EspecificacaoDoModelo e;
  e.tamanho = modelo.tamanho;
  if (entrada) e.parametrosB = entrada->parametrosB;
  e.camadas = cabecalho && cabecalho->camadas ? cabecalho->camadas : (entrada ? entrada->camadas : std::nullopt);
  e.kvPorToken =
      cabecalho && cabecalho->kvPorToken ? cabecalho->kvPorToken : (entrada ? entrada->kvBytesPorToken : std::nullopt);
  e.nome = modelo.nome;
  e.contextoMaximo = cabecalho && cabecalho->contextoMaximo ? cabecalho->contextoMaximo
                                                            : (entrada ? entrada->contextoMaximo : std::nullopt);
  return e;
}

std::optional<Veredito> IaLocal::veredito(const EspecificacaoDoModelo& especificacao,
                                          std::optional<std::int64_t> contexto) const {
  const auto p = perfilParaPlanejar();
  if (!p) return std::nullopt;
  return avaliarCabimento(especificacao, *p, contexto.value_or(config_.contexto));
}

base::Tarefa<std::optional<std::int64_t>> IaLocal::_discoLivre(std::string pasta) {
  try {
    auto subir = base::emTrabalhador([pasta] { return pastaExistenteMaisProxima(pasta); });
    std::string existente = co_await std::move(subir);
    const AnalisadorDoComputador analisador =
        fabricaDoAnalisador ? fabricaDoAnalisador() : AnalisadorDoComputador::deVerdade();
    auto medir = analisador.analisar(std::move(existente));
    PerfilDoComputador p = co_await std::move(medir);
    co_return p.discoLivre;
  } catch (const std::exception& e) {
    g_debug("[ia-local] disco livre: %s", e.what());
  }
  co_return std::nullopt;
}

// ---- the engine ----

std::optional<ModeloNoPc>
IaLocal::escolherEntre(const std::vector<std::pair<ModeloNoPc, std::optional<Veredito>>>& candidatos) {
  const ModeloNoPc* maiorLiso = nullptr;
  const ModeloNoPc* menorQueCabe = nullptr;
  for (const auto& [m, v] : candidatos) {
    if (v && v->selo == Selo::liso && (!maiorLiso || m.tamanho > maiorLiso->tamanho)) maiorLiso = &m;
    if ((!v || v->selo != Selo::naoCabe) && (!menorQueCabe || m.tamanho < menorQueCabe->tamanho)) menorQueCabe = &m;
  }
  if (maiorLiso) return *maiorLiso;
  if (menorQueCabe) return *menorQueCabe;
  return std::nullopt;
}

std::optional<ModeloNoPc> IaLocal::_escolherAutomatico() const {
  std::vector<std::pair<ModeloNoPc, std::optional<Veredito>>> candidatos;
  for (const auto& m : modelosNoPc_) candidatos.emplace_back(m, veredito(especificacaoDe(m)));
  return escolherEntre(candidatos);
}

base::Tarefa<PedidoDoMotor> IaLocal::_reavaliar(EspecificacaoDoModelo especificacao, PedidoDoMotor pedido) {
  if (analisando()) co_await analisar();
  co_await analisar();
  const auto v = veredito(especificacao, config_.contexto);
  if (v && v->selo == Selo::naoCabe)
    throw std::runtime_error(t("Faltou memória para este modelo. Escolha um menor ou diminua o contexto."));
  pedido.camadasNaGpu = v ? v->camadasNaGpu : 0;
  const auto& p = perfil();
  pedido.threads = p ? std::optional<int>(threadsDoMotor(p->nucleosFisicos)) : std::nullopt;
  co_return pedido;
}

base::Tarefa<void> IaLocal::_mostrarErroNoMotor(std::string texto) {
  // The engine shows a failed start's text as its error: a start whose
  // re-evaluation fails with the text leaves it in `erro` with exactly that.
  try {
    auto ligar = motor().ligar(PedidoDoMotor{}, false, [texto] { return falharCom(texto); });
    co_await std::move(ligar);
  } catch (const std::exception&) {
  }
}

base::Tarefa<void> IaLocal::ligarMotor() {
  std::optional<ModeloNoPc> modelo = modeloAtivo();
  if (!modelo) {
    modelo = _escolherAutomatico();
    if (!modelo) {
      co_await _mostrarErroNoMotor(t("Baixe um modelo do catálogo para ligar a IA local."));
      notifyListeners();
      co_return;
    }
    config_.modeloAtivo = modelo->caminho;
    co_await salvar();
  }
  const EspecificacaoDoModelo especificacao = especificacaoDe(*modelo);
  if (especificacao.contextoMaximo && *especificacao.contextoMaximo > 0 &&
      *especificacao.contextoMaximo < config_.contexto) {
    config_.contexto = *especificacao.contextoMaximo;
    co_await salvar();
  }
  const auto v = veredito(especificacao);
  const auto p = perfilParaPlanejar();
  PedidoDoMotor pedido;
  pedido.caminhoDoModelo = modelo->caminho;
  pedido.apelido = modelo->apelido();
  pedido.camadasNaGpu = v ? v->camadasNaGpu : 0;
  pedido.contexto = static_cast<int>(config_.contexto);
  if (p) pedido.threads = threadsDoMotor(p->nucleosFisicos);
  pedido.embeddings = false;
  pedido.registrar = true;

  MotorLocal::Reavaliar reavaliar = [this, especificacao, pedido] { return _reavaliar(especificacao, pedido); };
  auto ligar = motor().ligar(pedido, config_.preferirCuda, std::move(reavaliar));
  co_await std::move(ligar);

  if (motor().estado() == EstadoDoMotor::ligado && motor().pedido() &&
      motor().pedido()->caminhoDoModelo == modelo->caminho)
    co_await _registrarProvedor(modelo->apelido());
}

base::Tarefa<void> IaLocal::ativar() {
  config_.ativo = true;
  notifyListeners();
  std::exception_ptr falha;
  try {
    if (modelosNoPc_.empty()) co_await atualizarModelosNoPc();
    if (!perfil()) co_await analisar();
    co_await ligarMotor();
  } catch (...) {
    falha = std::current_exception();
  }
  const bool ligado = motor().estado() == EstadoDoMotor::ligado;
  if (!falha && ligado) {
    co_await salvar();
    ponte().sincronizar(true);
    co_return;
  }
  if (!ligado) {
    config_.ativo = false;
    co_await _tirarProvedor();
  }
  co_await salvar();
  ponte().sincronizar(config_.ativo);
  if (falha) std::rethrow_exception(falha);
}

base::Tarefa<void> IaLocal::desativar() {
  co_await servidorLocal().desligar();
  ++geracaoDaSugestao;
  sugestaoPendente.reset();
  config_.ativo = false;
  co_await salvar();
  for (Baixador* b : {&baixador(), &baixadorCuda()}) {
    std::vector<std::string> ids;
    for (const auto& d : b->downloads)
      if (d && ativoNoDownload(d->estado)) ids.push_back(d->modelo.id);
    for (const auto& id : ids) b->pausar(id);
    co_await b->ocioso();
  }
  co_await motor().desligar();
  co_await _tirarProvedor();
  ponte().sincronizar(false);
}

base::Tarefa<void> IaLocal::usar(ModeloNoPc modelo) {
  ++geracaoDaSugestao;
  sugestaoPendente.reset();
  config_.modeloAtivo = modelo.caminho;
  co_await salvar();
  if (config_.ativo) co_await ligarMotor();
}

// ---- the local provider ----

std::optional<ProviderProfile> IaLocal::_perfilLocal() const {
  if (!ganchos.provedores) return std::nullopt;
  for (const auto& p : ganchos.provedores())
    if (p.id() == kProvedor) return p;
  return std::nullopt;
}

std::optional<ProviderProfile> IaLocal::_provedorDaNuvem() const {
  if (!ganchos.provedores) return std::nullopt;
  for (const auto& p : ganchos.provedores())
    if (p.presetId && *p.presetId == "zerezi" && !p.model.empty()) return p;
  return std::nullopt;
}

base::Tarefa<void> IaLocal::_registrarProvedor(std::string apelido) {
  std::optional<ProviderProfile> existente = _perfilLocal();
  ProviderProfile p = existente ? *existente : ProviderProfile(kProvedor);
  if (!existente) {
    p.name = "Zerezi Local";
    p.kind = ProviderKind::openai;
    p.model.clear();
    p.systemPrompt.clear();
    p.runtimeId.clear();
    p.models.clear();
    p.presetId = kProvedor;
    p.builtin = false;
    p.guestAccess = false;
    p.ziVidu = false;
    p.supportsWeb = false;
    p.supportsImageGeneration = false;
    p.fallbackCoding = false;
    p.modelInfo = ValorJson();
    p.access = ProviderAccess::api;
  }
  p.baseUrl = motor().baseUrl();
  p.model = apelido;
  p.models = {apelido};
  p.supportsVision = false;
  // The key lives only in memory: every request reads the current one.
  if (ganchos.chavesDaSessao) ganchos.chavesDaSessao()[kProvedor] = motor().chave();
  if (ganchos.salvarProvedor) {
    auto salvar = ganchos.salvarProvedor(std::move(p));
    co_await std::move(salvar);
  }
}

base::Tarefa<void> IaLocal::_tirarProvedor() {
  if (ganchos.chavesDaSessao) ganchos.chavesDaSessao().erase(kProvedor);
  if (_perfilLocal() && ganchos.removerProvedor) {
    auto remover = ganchos.removerProvedor(kProvedor);
    co_await std::move(remover);
  }
  if (ganchos.provedorAtivoGuardado && ganchos.provedorAtivoGuardado() == kProvedor && ganchos.motorDeReserva &&
      ganchos.definirProvedorAtivo) {
    if (auto reserva = ganchos.motorDeReserva()) {
      auto definir = ganchos.definirProvedorAtivo(reserva->id());
      co_await std::move(definir);
    }
  }
  if (ganchos.realocarConversas) {
    auto realocar = ganchos.realocarConversas(t("IA local desligada — continuando no Zerezi."),
                                              t("A IA local está desligada. Escolha outro modelo no topo da conversa."));
    co_await std::move(realocar);
  }
}

// ---- devices ----

base::Tarefa<nlohmann::ordered_json> IaLocal::retratoParaAparelhos() {
  using namespace std::chrono_literals;
  const auto agora = std::chrono::steady_clock::now();
  if (!perfil() || !d_->perfilMedidoEm || agora - *d_->perfilMedidoEm > 20s) {
    try {
      co_await analisar();
      d_->perfilMedidoEm = std::chrono::steady_clock::now();
    } catch (const std::exception& e) {
      g_debug("[ia-local] retrato: %s", e.what());
    }
  }
  if (modelosNoPc_.empty()) {
    try {
      co_await atualizarModelosNoPc();
    } catch (const std::exception& e) {
      g_debug("[ia-local] retrato: %s", e.what());
    }
  }
  auto detectar = base::emTrabalhador([] { return detectarHardwareTarefaLonga(); });
  const HardwareTarefaLonga hw = co_await std::move(detectar);

  const MotorLocal& m = motor();
  const bool ligado = m.estado() == EstadoDoMotor::ligado && m.pedido();
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["ativo"] = config_.ativo;
  j["motor"] = nomeDoEstado(m.estado());
  j["modelo"] = ligado ? m.pedido()->apelido : std::string();
  j["modeloAtivo"] = config_.modeloAtivo;
  j["contexto"] = ligado ? static_cast<std::int64_t>(m.pedido()->contexto) : config_.contexto;
  if (m.tokensPorSegundo()) j["tokensPorSegundo"] = *m.tokensPorSegundo();
  else j["tokensPorSegundo"] = nullptr;
  if (perfil()) j["perfil"] = perfil()->toJson();
  j["modelos"] = nlohmann::ordered_json::array();
  for (const auto& mo : modelosNoPc_) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["nome"] = mo.apelido();
    o["tamanho"] = mo.tamanho;
    j["modelos"].push_back(std::move(o));
  }
  nlohmann::ordered_json tarefas = nlohmann::ordered_json::object();
  tarefas["nucleos"] = hw.nucleos;
  tarefas["memoriaMb"] = hw.memoriaMb;
  tarefas["medido"] = hw.medido;
  j["tarefas"] = std::move(tarefas);
  co_return j;
}

} // namespace zerezi
