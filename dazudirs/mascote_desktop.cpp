#include "dazudirs/mascote_desktop.hpp"

#include <gio/gio.h>
#include <glib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/sinal.hpp"
#include "data/arquivo_atomico.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/registros.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace mascote_desktop {

std::int64_t agoraEmMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool pulsoVivo(std::int64_t pulso, std::int64_t agora) {
  const std::int64_t idade = agora - pulso;
  return idade >= 0 && idade <= 4000;
}

bool idDeAlertaValido(const std::string& id) {
  return id.size() == 64 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::string> alertaDoPedido(const std::string& pedido) {
  constexpr std::string_view kPrefixoDoAlerta = "alerta:";
  if (pedido.compare(0, kPrefixoDoAlerta.size(), kPrefixoDoAlerta) != 0) return std::nullopt;
  std::string id = pedido.substr(kPrefixoDoAlerta.size());
  if (!idDeAlertaValido(id)) return std::nullopt;
  return id;
}

std::pair<double, double> posicaoInicial(const nlohmann::ordered_json& posicao, const Area& v) {
  const bool temX = posicao.is_object() && posicao.contains("x") && posicao["x"].is_number();
  const bool temY = posicao.is_object() && posicao.contains("y") && posicao["y"].is_number();
  double x = temX ? posicao["x"].get<double>() : v.x + v.largura - 180;
  double y = temY ? posicao["y"].get<double>() : v.y + v.altura - 292;
  x = std::clamp(x, v.x, std::max(v.x, v.x + v.largura - kLargura));
  y = std::clamp(y, v.y, std::max(v.y, v.y + v.altura - kAltura));
  return {x, y};
}

MontagemDaVista& montagemDaVista() {
  static MontagemDaVista m;
  return m;
}

namespace privado {

base::Tarefa<void> chamar(motor::CanalDeMetodo& canal, const char* metodo) {
  motor::Resposta r = co_await canal.chamar(metodo, motor::Valor());
  if (r.ok()) co_return;
  if (r.tipo == motor::Resposta::Tipo::naoImplementado)
    throw std::runtime_error(std::string("zerezi/dazudir_janela.") + metodo + ": not implemented");
  throw std::runtime_error(std::string("zerezi/dazudir_janela.") + metodo + ": " + r.codigo + ": " + r.mensagem);
}

} // namespace privado

base::Tarefa<void> iniciarJanelaDoMascote(motor::Aplicativo& app, std::string caminho) {
  if (caminho.empty()) throw std::invalid_argument("the mascot data file is not named");
  const auto& m = montagemDaVista();
  if (!m.prepararJanela || !m.areaVisivel || !m.mover || !m.montar)
    throw std::runtime_error("the mascot view is not installed");
  auto arquivos = std::make_shared<ArquivosDoMascote>(std::move(caminho));
  arquivos->registrar("inicio");

  GtkWidget* vista = app.conteudo();
  m.prepararJanela(vista, [&arquivos](const std::string& passo) { arquivos->registrar(passo); });
  const Area area = m.areaVisivel(vista);
  arquivos->registrar("telaPrincipal");

  nlohmann::ordered_json dados = arquivos->ler();
  if (!dados.is_object()) dados = nlohmann::ordered_json::object();
  nlohmann::ordered_json posicao = arquivos->ler(arquivos->posicao());
  if (posicao.is_null() && dados.contains("posicao")) posicao = dados["posicao"];
  const auto [x, y] = posicaoInicial(posicao, area);
  m.mover(vista, x, y);
  arquivos->registrar("posicao");

  motor::CanalDeMetodo canal(app.mensageiro(), "zerezi/dazudir_janela");
  co_await privado::chamar(canal, "transparencia");
  arquivos->registrar("transparencia");

  Idioma::aplicar(base::campo::texto(dados, "idioma"));
  arquivos->registrar("idioma");
  m.montar(app, arquivos, dados);
  arquivos->registrar("vista");

  co_await privado::chamar(canal, "mostrarSemFoco");
  arquivos->registrar("mostrarSemFoco");
}

} // namespace mascote_desktop

// ---- the file set ----

namespace mdp {

std::optional<std::string> lerArquivo(const std::string& arquivo) {
  gchar* conteudo = nullptr;
  gsize tamanho = 0;
  if (!g_file_get_contents(arquivo.c_str(), &conteudo, &tamanho, nullptr)) return std::nullopt;
  std::string texto(conteudo, tamanho);
  g_free(conteudo);
  return texto;
}

void avisar(const char* prefixo, const std::exception& e) { g_debug("%s%s", prefixo, e.what()); }

constexpr const char* kPrefixo = "[dazudir-desktop] ";

} // namespace mdp

ArquivosDoMascote::ArquivosDoMascote(std::string caminho) : caminho_(std::move(caminho)) {}

nlohmann::ordered_json ArquivosDoMascote::ler() const { return ler(caminho_); }

nlohmann::ordered_json ArquivosDoMascote::ler(const std::string& arquivo) const {
  auto texto = mdp::lerArquivo(arquivo);
  if (!texto) return nullptr;
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(*texto, nullptr, false);
  if (!j.is_object()) return nullptr;
  return j;
}

base::Tarefa<void> ArquivosDoMascote::gravar(nlohmann::ordered_json dados) {
  nlohmann::ordered_json salva = ler(posicao());
  ultimaPosicao = salva.dump();
  if (!salva.is_null()) dados["posicao"] = std::move(salva);
  co_await ArquivoAtomico::gravarTexto(caminho_, dados.dump());
}

base::Tarefa<void> ArquivosDoMascote::pedir(std::string pedido) {
  nlohmann::ordered_json j{{"pedido", std::move(pedido)}, {"quando", mascote_desktop::agoraEmMs()}};
  co_await ArquivoAtomico::gravarTexto(this->pedido(), j.dump());
}

base::Tarefa<void> ArquivosDoMascote::bater() {
  co_await ArquivoAtomico::gravarTexto(pulso(), std::to_string(mascote_desktop::agoraEmMs()));
}

base::Tarefa<void> ArquivosDoMascote::sincronizarPosicao(nlohmann::ordered_json dados) {
  nlohmann::ordered_json salva = ler(posicao());
  if (salva.is_null() || salva.dump() == ultimaPosicao) co_return;
  co_await gravar(std::move(dados));
}

base::Tarefa<void> ArquivosDoMascote::atender(Acao abrir, std::function<base::Tarefa<void>(std::string)> alerta,
                                              Acao esconder, Acao fechar) {
  nlohmann::ordered_json j = ler(pedido());
  if (j.is_null()) co_return;
  std::int64_t quando = 0;
  if (auto it = j.find("quando"); it != j.end() && it->is_number_integer())
    quando = it->get<std::int64_t>();
  else if (it != j.end() && it->is_number_float())
    quando = static_cast<std::int64_t>(std::clamp(it->get<double>(), -9.0e18, 9.0e18));
  if (quando <= ultimoQuando) co_return;
  ultimoQuando = quando;
  const std::string p = j.contains("pedido") && j["pedido"].is_string() ? j["pedido"].get<std::string>() : "";
  if (p == "abrir") {
    auto t = abrir();
    co_await std::move(t);
  } else if (p == "esconder") {
    auto t = esconder();
    co_await std::move(t);
  } else if (p == "fechar") {
    auto t = fechar();
    co_await std::move(t);
  } else if (auto id = mascote_desktop::alertaDoPedido(p)) {
    auto t = alerta(std::move(*id));
    co_await std::move(t);
  }
}

bool ArquivosDoMascote::maeViva() const {
  auto texto = mdp::lerArquivo(pulso());
  if (!texto || texto->empty() || texto->size() > 19) return false;
  std::int64_t pulso = 0;
  for (char c : *texto) {
    if (c < '0' || c > '9') return false;
    pulso = pulso * 10 + (c - '0');
  }
  return mascote_desktop::pulsoVivo(pulso, mascote_desktop::agoraEmMs());
}

void ArquivosDoMascote::registrar(const std::string& passo) const {
  GDateTime* agora = g_date_time_new_now_local();
  gchar* hora = g_date_time_format_iso8601(agora);
  g_date_time_unref(agora);
  std::ofstream f(log(), std::ios::app);
  if (f) f << (hora ? hora : "") << ' ' << passo << '\n' << std::flush;
  g_free(hora);
}

// ---- the chain of steps ----

namespace mdp {

base::Tarefa<void> correrPasso(std::shared_ptr<base::Sinal> anterior, std::shared_ptr<base::Sinal> meu,
                               std::shared_ptr<std::exception_ptr> falha, std::function<base::Tarefa<void>()> passo) {
  if (anterior) co_await anterior->esperar();
  try {
    auto t = passo();
    co_await std::move(t);
  } catch (...) {
    *falha = std::current_exception();
  }
  meu->disparar();
}

base::Tarefa<void> esperarPasso(std::shared_ptr<base::Sinal> meu, std::shared_ptr<std::exception_ptr> falha) {
  co_await meu->esperar();
  if (*falha) std::rethrow_exception(*falha);
}

} // namespace mdp

FilaDePassos::FilaDePassos() : tarefas_(std::make_unique<base::EscopoDeTarefas>()) {}
FilaDePassos::~FilaDePassos() = default;

base::Tarefa<void> FilaDePassos::acrescentar(std::function<base::Tarefa<void>()> passo) {
  auto anterior = std::exchange(fim_, std::make_shared<base::Sinal>());
  auto falha = std::make_shared<std::exception_ptr>();
  tarefas_->disparar(mdp::correrPasso(anterior, fim_, falha, std::move(passo)), "passo em fila");
  return mdp::esperarPasso(fim_, falha);
}

base::Tarefa<void> FilaDePassos::esvaziar() {
  auto fim = fim_;
  if (fim) co_await fim->esperar();
}

// ---- the main process's side ----

MascoteDesktop& MascoteDesktop::instance() {
  static auto* m = new MascoteDesktop(); // lives to the end of the process
  return *m;
}

MascoteDesktop::MascoteDesktop()
    : fila_(std::make_unique<FilaDePassos>()), tarefas_(std::make_unique<base::EscopoDeTarefas>()) {}

MascoteDesktop::~MascoteDesktop() {
  if (timer_) g_source_remove(timer_);
  if (processo_) g_object_unref(processo_);
}

int MascoteDesktop::pid() const {
  if (!processo_) return 0;
  const gchar* id = g_subprocess_get_identifier(processo_);
  return id ? std::atoi(id) : 0;
}

namespace mdp {

std::string executavelDoProcesso() {
  gchar* c = g_file_read_link("/proc/self/exe", nullptr);
  std::string r = c ? c : "";
  g_free(c);
  return r;
}

base::Tarefa<bool> comResultado(base::Tarefa<void> espera, std::shared_ptr<bool> resultado) {
  co_await std::move(espera);
  co_return *resultado;
}

} // namespace mdp

base::Tarefa<bool> MascoteDesktop::ligar(bool ligado) {
  auto resultado = std::make_shared<bool>(false);
  auto espera = fila_->acrescentar([this, ligado, resultado]() -> base::Tarefa<void> {
    bool ok = false;
    bool falhou = false;
    try {
      if (ligado)
        ok = co_await iniciar();
      else
        ok = co_await parar();
    } catch (const std::exception& e) {
      mdp::avisar(mdp::kPrefixo, e);
      falhou = true;
    }
    if (falhou) {
      ok = false;
      try {
        co_await parar();
      } catch (const std::exception&) {}
    }
    *resultado = ok;
  });
  return mdp::comResultado(std::move(espera), resultado);
}

base::Tarefa<bool> MascoteDesktop::iniciar() {
  if (processo_) co_return true;
  if (!dados_) co_return false;
  const std::string base = pasta.empty() ? plataforma::pastaDeSuporteDoAplicativo() : pasta;
  if (base.empty()) throw std::runtime_error("no application-support folder");
  arquivos_ = std::make_shared<ArquivosDoMascote>(base + "/dazudir-mascote.json");
  co_await arquivos_->gravar(*dados_);
  // A request left by an earlier run is older than this one, so never acted on.
  co_await arquivos_->pedir("");
  co_await arquivos_->bater();

  const std::string exe = executavel.empty() ? mdp::executavelDoProcesso() : executavel;
  if (exe.empty()) throw std::runtime_error("the executable is unknown");
  const std::string argumento = "--zerezi-mascote=" + arquivos_->caminho();
  GSubprocessLauncher* l = g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  for (const auto& [nome, valor] : ambiente) g_subprocess_launcher_setenv(l, nome.c_str(), valor.c_str(), TRUE);
  const gchar* argv[] = {exe.c_str(), argumento.c_str(), nullptr};
  GError* erro = nullptr;
  GSubprocess* p = g_subprocess_launcher_spawnv(l, argv, &erro);
  g_object_unref(l);
  if (!p) {
    std::string motivo = erro ? erro->message : "?";
    g_clear_error(&erro);
    throw std::runtime_error("mascot process: " + motivo);
  }
  processo_ = p;
  terminou_ = false;
  tarefas_->disparar(vigiar(p), "vigiar o mascote");
  if (timer_) g_source_remove(timer_);
  timer_ = g_timeout_add(
      500,
      [](gpointer d) -> gboolean {
        static_cast<MascoteDesktop*>(d)->tique();
        return G_SOURCE_CONTINUE;
      },
      this);
  co_return true;
}

base::Tarefa<void> MascoteDesktop::vigiar(GSubprocess* p) {
  g_object_ref(p);
  auto esperarFim = [p](GCancellable* c, GAsyncReadyCallback cb, gpointer d) { g_subprocess_wait_async(p, c, cb, d); };
  auto r = co_await base::gio(esperarFim);
  g_subprocess_wait_finish(p, r, nullptr);
  if (processo_ == p) {
    terminou_ = true;
    g_object_unref(processo_);
    processo_ = nullptr;
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
  }
  g_object_unref(p);
}

base::Tarefa<bool> MascoteDesktop::parar() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  if (!processo_) co_return true;
  GSubprocess* p = processo_;
  g_subprocess_send_signal(p, SIGTERM);
  for (int i = 0; i < 40 && processo_ == p; ++i) co_await base::esperar(std::chrono::milliseconds(50));
  if (processo_ == p) throw std::runtime_error("the mascot process did not end within 2 s");
  co_return true;
}

void MascoteDesktop::tique() {
  if (!arquivos_) return;
  auto arquivos = arquivos_;
  auto passo = [](MascoteDesktop* m, std::shared_ptr<ArquivosDoMascote> a) -> base::Tarefa<void> {
    try {
      co_await a->bater();
    } catch (const std::exception& e) {
      mdp::avisar(mdp::kPrefixo, e);
      co_return;
    }
    if (m->ocupado_) co_return;
    m->ocupado_ = true;
    try {
      co_await m->atenderPedidos();
    } catch (const std::exception& e) {
      mdp::avisar(mdp::kPrefixo, e);
    }
    m->ocupado_ = false;
  };
  tarefas_->disparar(passo(this, std::move(arquivos)), "tique do mascote");
}

base::Tarefa<void> MascoteDesktop::atenderPedidos() {
  auto arquivos = arquivos_;
  auto sincronia = fila_->acrescentar([this, arquivos]() -> base::Tarefa<void> {
    if (dados_) co_await arquivos->sincronizarPosicao(*dados_);
  });
  co_await std::move(sincronia);

  const std::string dazudirId = dados_ ? dados_->value("dazudirId", std::string()) : std::string();
  auto mostrar = [this]() -> base::Tarefa<void> {
    if (ganchos.mostrarJanelaPrincipal) {
      auto t = ganchos.mostrarJanelaPrincipal();
      co_await std::move(t);
    }
  };
  ArquivosDoMascote::Acao abrir = [this, dazudirId, mostrar]() -> base::Tarefa<void> {
    auto t = mostrar();
    co_await std::move(t);
    if (!dazudirId.empty() && aoAbrirDazudir) aoAbrirDazudir(dazudirId);
  };
  auto alerta = [this, dazudirId, mostrar](std::string alertaId) -> base::Tarefa<void> {
    if (dazudirId.empty()) co_return;
    auto t = mostrar();
    co_await std::move(t);
    if (aoAbrirAlerta) aoAbrirAlerta(dazudirId, alertaId);
  };
  ArquivosDoMascote::Acao esconder = [this, dazudirId]() -> base::Tarefa<void> {
    if (ganchos.voltarParaConversa) {
      auto t = ganchos.voltarParaConversa(dazudirId);
      co_await std::move(t);
    }
    auto t = ligar(false);
    co_await std::move(t);
  };
  ArquivosDoMascote::Acao fechar = [this]() -> base::Tarefa<void> {
    auto t = ligar(false);
    co_await std::move(t);
  };
  auto atendimento = arquivos->atender(abrir, alerta, esconder, fechar);
  co_await std::move(atendimento);
}

base::Tarefa<void> MascoteDesktop::atualizar(HumorDaDazudir humor, const Dazudir& dazudir, bool reduzirMovimento) {
  nlohmann::ordered_json alerta = nullptr;
  if (!dazudir.pausada() && ganchos.alertaDoBalao) alerta = ganchos.alertaDoBalao(dazudir);
  nlohmann::ordered_json dados{
      {"dazudirId", dazudir.id},
      {"alerta", alerta},
      {"nome", dazudir.nome},
      {"aparencia", dazudir.aparencia.toJson()},
      {"humor", nomeDoHumor(humor)},
      {"seguirMouse", ganchos.seguirMouse ? ganchos.seguirMouse() : true},
      {"reduzirMovimento", reduzirMovimento},
      {"idioma", Idioma::atual()},
  };
  dados_ = std::make_unique<nlohmann::ordered_json>(dados);
  auto passo = fila_->acrescentar([this, dados]() -> base::Tarefa<void> {
    if (processo_ && arquivos_) co_await arquivos_->gravar(dados);
  });
  try {
    co_await std::move(passo);
  } catch (const std::exception& e) {
    mdp::avisar(mdp::kPrefixo, e);
  }
}

} // namespace zerezi
