#include "ia_local/servidor_local/controlador_servidor.hpp"
#include "ia_local/servidor_local/controlador_servidor_perfis.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <glib.h>

#include "ia_local/ia_local.hpp"
#include "ia_local/modelos_no_pc.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/servidor_local/modelos_api.hpp"
#include "ia_local/servidor_local/servidor_api.hpp"
#include "ia_local/veredito.hpp"
#include "textos/idioma.hpp"
#include "base/sinal.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace controlador_servidor {

constexpr std::int64_t kFolgaDaRam = 536870912;   // 512 MiB left to everything else
constexpr std::int64_t kFolgaDaVram = 209715200;  // 200 MiB left to the desktop
constexpr std::int64_t kRamMinima = 268435456;    // an engine never takes less

std::string etiquetaDoCaminho(const std::string& caminho) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(caminho.data()),
                                         caminho.size());
  std::string s(h);
  g_free(h);
  return s.substr(0, 10);
}

int threadsPorMotor(int nucleosFisicos) {
  // Up to four engines may run side by side.
  return std::max(1, threadsDoMotor(nucleosFisicos) / 4);
}

} // namespace controlador_servidor

OrcamentoApi orcamentoDaApi(const PerfilDoComputador& p) {
  using namespace controlador_servidor;
  OrcamentoApi o;
  o.ram = std::max<std::int64_t>(0, std::min(p.ramTotal - reservaDoSistema(p.ramTotal), p.ramLivre - kFolgaDaRam));
  if (p.appleSilicon) {
    o.ram = std::min(o.ram, orcamentoMetal(p.ramTotal));
    o.vram = 0;
    return o;
  }
  if (p.sistema == "macos") return o;
  const GpuDetectada* g = p.melhorGpu();
  if (g && g->vramLivre) o.vram = std::max<std::int64_t>(0, *g->vramLivre - kFolgaDaVram);
  return o;
}

PerfilDoComputador perfilSeguroDaApi(const PerfilDoComputador& p) {
  PerfilDoComputador s = p;
  s.gpus.clear();
  for (const auto& g : p.gpus)
    if (g.vramLivre) s.gpus.push_back(g);
  s.pastaAnalisada.clear();
  return s;
}

PlanoDaApi planejarPerfisDaApi(const std::vector<EntradaDoPlano>& modelos, const PerfilDoComputador& seguro,
                               const std::optional<PerfilDoComputador>& paraPlanejar, std::int64_t contextoConfigurado,
                               const std::shared_ptr<const PedidoDoMotor>& pedidoDoMotorLigado) {
  using namespace controlador_servidor;
  PlanoDaApi plano;
  plano.orcamento = orcamentoDaApi(seguro);
  const int threads = threadsPorMotor(seguro.nucleosFisicos);
  for (const auto& e : modelos) {
    const std::int64_t contexto = std::min<std::int64_t>(contextoConfigurado, e.especificacao.contextoMaximo.value_or(8192));
    const Veredito v = avaliarCabimento(e.especificacao, seguro, contexto, false);
    std::shared_ptr<const PedidoDoMotor> partilhado;
    if (pedidoDoMotorLigado && pedidoDoMotorLigado->caminhoDoModelo == e.modelo.caminho) partilhado = pedidoDoMotorLigado;
    const std::string raiz = nomeSeguroDoModeloApi(e.modelo.apelido()) + "-" + etiquetaDoCaminho(e.modelo.caminho);
    for (const bool embedding : {false, true}) {
      const bool compartilhado = !embedding && partilhado;
      if (!compartilhado && v.selo == Selo::naoCabe) continue;
      const std::string nome = embedding ? raiz + "-embedding" : raiz;
      std::int64_t vram = 0;
      if (!compartilhado && !seguro.appleSilicon && v.camadasNaGpu > 0)
        vram = v.camadasNaGpu >= v.camadas ? v.bytesNecessarios : std::min(v.bytesNecessarios, v.orcamentoGpu);
      std::int64_t ram = 0;
      if (!compartilhado) ram = seguro.appleSilicon ? v.bytesNecessarios : std::max(v.bytesNecessarios - vram, kRamMinima);
      if (ram > plano.orcamento.ram || vram > plano.orcamento.vram) continue;
      Selo selo = v.selo;
      if (compartilhado && paraPlanejar) selo = avaliarCabimento(e.especificacao, *paraPlanejar, partilhado->contexto, false).selo;
      plano.perfis.push_back(ModeloApiLocal{nome, ram, vram, selo != Selo::liso, embedding});
      plano.modelosPorNome[nome] = e.modelo;
      if (compartilhado) plano.partilhados[nome] = partilhado;
      PedidoDoMotor pedido;
      pedido.caminhoDoModelo = e.modelo.caminho;
      pedido.apelido = nome;
      pedido.camadasNaGpu = v.camadasNaGpu;
      pedido.contexto = static_cast<int>(contexto);
      pedido.threads = threads;
      pedido.embeddings = embedding;
      pedido.registrar = false;
      plano.pedidos[nome] = pedido;
    }
  }
  return plano;
}

struct ControladorServidorLocal::Interno {
  std::uint64_t geracao = 0;
  std::shared_ptr<base::Sinal> desligamento;
  std::optional<base::Ouvivel::Id> escuta;
  struct MotorDaApi {
    std::shared_ptr<MotorLocal> motor;
    base::Ouvivel::Id ouvinte = 0;
  };
  std::map<std::string, MotorDaApi> motores;
};

// What one start captured, read by its engine starts for the server's life.
struct ControladorServidorLocal::Inicio {
  PlanoDaApi plano;
  std::string pastaDeTrabalho;
  std::string executavel;
  std::uint64_t geracao = 0;
};

ControladorServidorLocal::ControladorServidorLocal(IaLocal& iaLocal)
    : iaLocal_(iaLocal), d_(std::make_unique<Interno>()) {}
ControladorServidorLocal::~ControladorServidorLocal() {
  for (auto& [nome, m] : d_->motores) m.motor->removerOuvinte(m.ouvinte);
  if (servidor_ && d_->escuta) servidor_->mudancas().removerOuvinte(*d_->escuta);
}

std::uint64_t ControladorServidorLocal::geracao() const { return d_->geracao; }

void ControladorServidorLocal::soltarMotor(const std::string& nome, const MotorLocal* motor) {
  auto it = d_->motores.find(nome);
  if (it == d_->motores.end() || it->second.motor.get() != motor) return;
  it->second.motor->removerOuvinte(it->second.ouvinte);
  d_->motores.erase(it);
}

base::Tarefa<void> ControladorServidorLocal::pararMotores() {
  // One after another in name order; each is taken out before it is awaited.
  std::vector<std::string> nomes;
  for (const auto& [nome, m] : d_->motores) nomes.push_back(nome);
  for (const auto& nome : nomes) {
    auto it = d_->motores.find(nome);
    if (it == d_->motores.end()) continue;
    std::shared_ptr<MotorLocal> motor = it->second.motor;
    soltarMotor(nome, motor.get());
    try {
      co_await motor->desligar(true);
    } catch (const std::exception& e) {
      g_debug("[servidor-local] parar %s: %s", nome.c_str(), e.what());
    }
  }
}

base::Tarefa<DestinoApiLocal> ControladorServidorLocal::iniciarMotor(std::shared_ptr<const Inicio> inicio,
                                                                     ModeloApiLocal perfil) {
  const auto& plano = inicio->plano;
  if (auto p = plano.partilhados.find(perfil.nome); p != plano.partilhados.end())
    co_return compartilharMotorPrincipal(iaLocal_.motor(), *p->second);

  AnalisadorDoComputador analisador =
      iaLocal_.fabricaDoAnalisador ? iaLocal_.fabricaDoAnalisador() : AnalisadorDoComputador::deVerdade();
  auto analise = analisador.analisar(iaLocal_.pastaDeModelos());
  PerfilDoComputador fresco = co_await std::move(analise);
  const OrcamentoApi agora = orcamentoDaApi(fresco);
  const auto modelo = plano.modelosPorNome.find(perfil.nome);
  const auto pedido = plano.pedidos.find(perfil.nome);
  std::error_code ec;
  if (modelo == plano.modelosPorNome.end() || pedido == plano.pedidos.end() || agora.ram < perfil.bytesRam ||
      agora.vram < perfil.bytesVram || !fs::exists(modelo->second.caminho, ec)) {
    throw falhas_api::memoryGone();
  }
  if (d_->geracao != inicio->geracao || !iaLocal_.config().ativo) throw falhas_api::serverStopped();

  MotorLocal::Opcoes opcoes;
  opcoes.executavelForcado = inicio->executavel;
  opcoes.pastaDeTrabalho = (fs::path(inicio->pastaDeTrabalho) / "api" / perfil.nome).string();
  auto motor = std::make_shared<MotorLocal>(std::move(opcoes));
  const std::string nome = perfil.nome;
  if (auto velho = d_->motores.find(nome); velho != d_->motores.end()) {
    // A profile's engine left from a lease that never closed: it goes first.
    std::shared_ptr<MotorLocal> m = velho->second.motor;
    soltarMotor(nome, m.get());
    auto parar = m->desligar(true);
    co_await std::move(parar);
  }
  const base::Ouvivel::Id ouvinte = motor->adicionarOuvinte([this] { notifyListeners(); });
  d_->motores[nome] = Interno::MotorDaApi{motor, ouvinte};
  std::exception_ptr falha;
  try {
    auto ligar = motor->ligar(pedido->second);
    co_await std::move(ligar);
    if (motor->estado() != EstadoDoMotor::ligado || d_->geracao != inicio->geracao) throw falhas_api::serverStopped();
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    soltarMotor(nome, motor.get());
    try {
      auto parar = motor->desligar(true);
      co_await std::move(parar);
    } catch (const std::exception& e) {
      g_debug("[servidor-local] parar %s: %s", nome.c_str(), e.what());
    }
    std::rethrow_exception(falha);
  }
  DestinoApiLocal destino;
  destino.base = motor->baseUrl();
  destino.chave = motor->chave();
  std::weak_ptr<MotorLocal> fraco = motor;
  destino.fechar = [this, nome, fraco]() -> base::Tarefa<void> {
    std::shared_ptr<MotorLocal> m = fraco.lock();
    if (!m) co_return;
    soltarMotor(nome, m.get());
    co_await m->desligar(true);
  };
  co_return destino;
}

base::Tarefa<void> ControladorServidorLocal::ligar(ConfigServidorApi config) {
  if (ocupado_ || ligado()) co_return;
  ocupado_ = true;
  mensagem_.clear();
  const std::uint64_t minha = ++d_->geracao;
  notifyListeners();

  std::shared_ptr<ServidorApiLocal> servidor;
  bool falhou = false;
  try {
    auto modelos = iaLocal_.atualizarModelosNoPc();
    co_await std::move(modelos);
    auto analise = iaLocal_.analisar();
    (void)co_await std::move(analise);
    if (d_->geracao != minha) {
      notifyListeners();
      co_return;
    }
    if (!iaLocal_.perfil()) throw std::runtime_error("no computer profile");
    const PerfilDoComputador seguro = perfilSeguroDaApi(*iaLocal_.perfil());
    std::vector<EntradaDoPlano> entradas;
    for (const auto& m : iaLocal_.modelosNoPc()) entradas.push_back({m, iaLocal_.especificacaoDe(m)});
    MotorLocal& principal = iaLocal_.motor();
    std::shared_ptr<const PedidoDoMotor> doPrincipal;
    if (principal.estado() == EstadoDoMotor::ligado) doPrincipal = principal.pedido();
    auto inicio = std::make_shared<Inicio>();
    inicio->plano = planejarPerfisDaApi(entradas, seguro, iaLocal_.perfilParaPlanejar(), iaLocal_.config().contexto,
                                        doPrincipal);
    inicio->geracao = minha;
    if (inicio->plano.perfis.empty()) throw std::runtime_error("no model fits");
    if (!principal.pastaDeTrabalho()) throw std::runtime_error("no work folder");
    inicio->pastaDeTrabalho = *principal.pastaDeTrabalho();
    auto busca = principal.localizarExecutavel(iaLocal_.config().preferirCuda);
    const std::optional<std::string> executavel = co_await std::move(busca);
    if (!executavel) throw std::runtime_error("no engine executable");
    inicio->executavel = *executavel;
    if (d_->geracao != minha) {
      notifyListeners();
      co_return;
    }

    std::shared_ptr<const Inicio> fixo = inicio;
    ModelosApiLocal::Iniciar iniciar = [this, fixo](ModeloApiLocal perfil) { return iniciarMotor(fixo, std::move(perfil)); };
    auto pool = std::make_shared<ModelosApiLocal>(std::move(iniciar), inicio->plano.perfis, inicio->plano.orcamento.ram,
                                                  inicio->plano.orcamento.vram);
    std::function<base::Tarefa<void>()> parar = [this] { return pararMotores(); };
    servidor = std::make_shared<ServidorApiLocal>(std::move(parar), std::move(pool));
    servidor_ = servidor;
    d_->escuta = servidor->mudancas().adicionarOuvinte([this] { notifyListeners(); });
    notifyListeners();

    auto abrir = servidor->ligar(std::move(config));
    co_await std::move(abrir);
    if (d_->geracao != minha) {
      auto fechar = servidor->desligar();
      co_await std::move(fechar);
    }
  } catch (const std::exception& e) {
    // The cause stays in the debug log; the panel shows one plain text.
    g_debug("[servidor-local] não ligou: %s", e.what());
    falhou = true;
  }
  if (falhou) {
    if (servidor) {
      try {
        auto fechar = servidor->desligar();
        co_await std::move(fechar);
      } catch (const std::exception& e) {
        g_debug("[servidor-local] desligar: %s", e.what());
      }
      if (servidor_ == servidor) {
        if (d_->escuta) servidor_->mudancas().removerOuvinte(*d_->escuta);
        d_->escuta.reset();
        servidor_.reset();
      }
    }
    if (d_->geracao == minha)
      mensagem_ = t("Não foi possível ligar o servidor. Confira o motor, os modelos e a porta da API.");
  }
  if (d_->geracao == minha) ocupado_ = false;
  notifyListeners();
}

base::Tarefa<void> ControladorServidorLocal::desligar() {
  if (d_->desligamento) {
    std::shared_ptr<base::Sinal> pendente = d_->desligamento;
    co_await pendente->esperar();
    co_return;
  }
  auto sinal = std::make_shared<base::Sinal>();
  d_->desligamento = sinal;
  ++d_->geracao;
  std::shared_ptr<ServidorApiLocal> servidor = std::move(servidor_);
  servidor_.reset();
  ocupado_ = true;
  notifyListeners();
  if (servidor && d_->escuta) servidor->mudancas().removerOuvinte(*d_->escuta);
  d_->escuta.reset();
  std::exception_ptr falha;
  if (servidor) {
    try {
      auto fechar = servidor->desligar();
      co_await std::move(fechar);
    } catch (...) {
      falha = std::current_exception();
    }
  }
  ocupado_ = false;
  d_->desligamento.reset();
  sinal->disparar();
  notifyListeners();
  if (falha) std::rethrow_exception(falha);
}

base::Tarefa<void> ControladorServidorLocal::limparOrfaos(std::string pasta) {
  const fs::path api = fs::path(pasta) / "api";
  auto listar = base::emTrabalhador([api] {
    std::vector<std::string> pastas;
    std::error_code ec;
    // An unreadable folder must not keep the local AI from starting: what
    // cannot be listed is left for the next start.
    for (fs::directory_iterator it(api, ec), fim; !ec && it != fim; it.increment(ec)) {
      // Entries are taken as they are: a link to a folder is not one of ours.
      std::error_code e2;
      if (!it->is_symlink(e2) && it->is_directory(e2)) pastas.push_back(it->path().string());
    }
    if (ec && ec != std::errc::no_such_file_or_directory)
      g_debug("[servidor-local] pasta de motores ilegível: %s", ec.message().c_str());
    return pastas;
  });
  const std::vector<std::string> pastas = co_await std::move(listar);
  for (const auto& p : pastas) {
    MotorLocal::Opcoes opcoes;
    opcoes.pastaDeTrabalho = p;
    MotorLocal motor(std::move(opcoes));
    try {
      co_await motor.matarOrfao();
    } catch (const std::exception& e) {
      g_debug("[ia-local] órfão em %s: %s", p.c_str(), e.what());
    }
  }
}

bool ControladorServidorLocal::ligado() const { return servidor_ && servidor_->escutando(); }
std::string ControladorServidorLocal::baseUrl() const { return servidor_ ? servidor_->baseUrl() : std::string(); }
std::vector<std::string> ControladorServidorLocal::carregados() const {
  return servidor_ ? servidor_->modelos().carregados() : std::vector<std::string>{};
}

std::optional<double> ControladorServidorLocal::tokensPorSegundo() const {
  if (servidor_) {
    const auto registros = servidor_->registros();
    for (auto it = registros.rbegin(); it != registros.rend(); ++it)
      if (it->tokensPorSegundo) return it->tokensPorSegundo;
  }
  for (auto it = d_->motores.rbegin(); it != d_->motores.rend(); ++it) {
    const auto& m = *it->second.motor;
    if (m.estado() == EstadoDoMotor::ligado && m.tokensPorSegundo()) return m.tokensPorSegundo();
  }
  if (!carregados().empty()) return iaLocal_.motor().tokensPorSegundo();
  return std::nullopt;
}

DestinoApiLocal compartilharMotorPrincipal(MotorLocal& motor, const PedidoDoMotor& pedido) {
  // Only the very request seen at the start counts: a restart with the same
  // model is a new request, with a new port and key.
  const PedidoDoMotor* esperado = &pedido;
  if (motor.estado() != EstadoDoMotor::ligado || motor.pedido().get() != esperado) {
    throw falhas_api::modelChanged();
  }
  motor.suspenderRegistroAteReiniciar();
  DestinoApiLocal destino;
  destino.base = motor.baseUrl();
  destino.chave = motor.chave();
  destino.modelo = pedido.apelido;
  MotorLocal* m = &motor;
  destino.disponivel = [m, esperado] { return m->estado() == EstadoDoMotor::ligado && m->pedido().get() == esperado; };
  destino.fechar = []() -> base::Tarefa<void> { co_return; };
  return destino;
}

} // namespace zerezi
