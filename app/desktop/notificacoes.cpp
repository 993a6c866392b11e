#include "app/desktop/notificacoes.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <memory>
#include <stdexcept>

#include "app/estado/nucleo/processo.hpp"
#include "base/texto.hpp"
#include "equipe/miniaturas_compartilhadas.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "plataforma/plugins.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr const char* kCanalComFoto = "zerezi/avisos_com_foto";
constexpr const char* kNomeDoProduto = "Chat Zerezi IA";

std::string extensaoDoRaster(const std::string& mime) {
  if (mime == "image/jpeg") return ".jpg";
  return "." + mime.substr(mime.find('/') + 1);
}

// The photo in a file of its own that only this user reads, named by the
// avatar's key; empty when it cannot be written.
std::string gravarFoto(const std::string& chave, const std::string& bytes, const std::string& mime) {
  const std::string pasta = Notificacoes::pastaDasFotos();
  if (pasta.empty() || g_mkdir_with_parents(pasta.c_str(), 0700) != 0) return {};
  gchar* nome = g_compute_checksum_for_string(G_CHECKSUM_SHA256, chave.c_str(), -1);
  const std::string caminho = pasta + "/" + nome + extensaoDoRaster(mime);
  g_free(nome);
  GError* erro = nullptr;
  if (!g_file_set_contents_full(caminho.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &erro)) {
    g_message("[avisos] foto do aviso não gravada: %s", erro->message);
    g_error_free(erro);
    return {};
  }
  return caminho;
}

std::string marcaNova() {
  gchar* u = g_uuid_string_random();
  std::string m = base::minusculasAscii(u);
  g_free(u);
  return m;
}

std::unique_ptr<motor::CanalDeMetodo>& canalDosAvisos() {
  static std::unique_ptr<motor::CanalDeMetodo> c;
  return c;
}

motor::CanalDeMetodo& canalLigadoDosAvisos() {
  auto& c = canalDosAvisos();
  if (!c) {
    motor::Aplicativo* app = processo::aplicativo();
    if (!app) throw std::runtime_error("avisos locais indisponíveis");
    Notificacoes::instance().usarMensageiro(app->mensageiro());
  }
  return *c;
}

base::Tarefa<motor::Resposta> chamarOsAvisos(std::string metodo, motor::Valor arg) {
  auto espera = canalLigadoDosAvisos().chamar(std::move(metodo), std::move(arg));
  motor::Resposta r = co_await espera;
  co_return r;
}

} // namespace

Notificacoes& Notificacoes::instance() {
  static Notificacoes n;
  return n;
}

void Notificacoes::usarMensageiro(const motor::Mensageiro& m) {
  auto& c = canalDosAvisos();
  c = std::make_unique<motor::CanalDeMetodo>(m, plataforma::canalDoPlugin("avisos_locais"));
  c->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
    r.sucesso();
    if (chamada.metodo != "tocou") return;
    std::int64_t id = 0;
    if (const motor::Valor* v = chamada.argumento.em("id"); v && v->eInteiro()) id = v->inteiro();
    std::string acao;
    if (const motor::Valor* v = chamada.argumento.em("acao"); v && v->eTexto()) acao = v->texto();
    if (!acao.empty() && acao != "default" && aoAgir) {
      aoAgir(id, acao);
      return;
    }
    _tocou(id);
  });
  canalComFoto_ = std::make_unique<motor::CanalDeMetodo>(m, kCanalComFoto);
  canalComFoto_->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
    r.sucesso();
    if (chamada.metodo != "abrir") return;
    const motor::Valor* id = chamada.argumento.em("id");
    const motor::Valor* marca = chamada.argumento.em("marca");
    if (!id || !id->eInteiro() || !marca || !marca->eTexto()) return;
    // Only the latest notice of an id opens anything.
    auto it = marcas_.find(id->inteiro());
    if (it == marcas_.end() || it->second != marca->texto()) return;
    _tocou(id->inteiro());
  });
}

void Notificacoes::_tocou(std::int64_t id) {
  if (auto it = toques_.find(id); it != toques_.end() && it->second) {
    auto toque = it->second;
    toque();
    return;
  }
  if (aoTocar) aoTocar(id);
}

std::string Notificacoes::pastaDasFotos() {
  const char* cache = g_get_user_cache_dir();
  if (!cache || !*cache) return {};
  gchar* p = g_build_filename(cache, "zerezi", "avisos", nullptr);
  std::string r = p;
  g_free(p);
  return r;
}

base::Tarefa<bool> Notificacoes::iniciar(std::string nomeDoAplicativo) {
  auto t = chamarOsAvisos("iniciar", motor::Mapa{{"nomeDoAplicativo", std::move(nomeDoAplicativo)}});
  motor::Resposta r = co_await std::move(t);
  iniciadas_ = r.ok();
  if (!r.ok()) g_message("[avisos] sem serviço de avisos: %s", r.mensagem.c_str());
  co_return iniciadas_;
}

base::Tarefa<void> Notificacoes::avisar(std::string titulo, std::string corpo, std::int64_t id) {
  auto t = avisar(std::move(titulo), std::move(corpo), id, {});
  co_await std::move(t);
}

base::Tarefa<void> Notificacoes::avisar(std::string titulo, std::string corpo, std::int64_t id,
                                        std::vector<std::pair<std::string, std::string>> acoes) {
  if (!iniciadas_) co_return;
  // Someone else's notice under this id: a tap is no longer the person's.
  toques_.erase(id);
  motor::Mapa arg{{"id", id}, {"titulo", std::move(titulo)}, {"corpo", std::move(corpo)}};
  if (!acoes.empty()) {
    motor::Lista lista;
    for (auto& [chave, rotulo] : acoes) lista.emplace_back(motor::Mapa{{"chave", std::move(chave)}, {"rotulo", std::move(rotulo)}});
    arg.emplace("acoes", std::move(lista));
  }
  auto t = chamarOsAvisos("avisar", std::move(arg));
  motor::Resposta r = co_await std::move(t);
  if (!r.ok()) {
    g_message("[avisos] aviso não mostrado: %s", r.mensagem.c_str());
    co_return;
  }
  abertas_.insert(id);
}

base::Tarefa<void> Notificacoes::avisar(std::string texto, std::string titulo, std::int64_t id,
                                        RemetenteDoAviso remetente, std::function<void()> aoTocar) {
  if (base::aparar(texto).empty()) co_return;
  if (preferencias_.ativas && !preferencias_.ativas()) co_return;
  if (preferencias_.ocultarConteudo && preferencias_.ocultarConteudo()) {
    titulo = kNomeDoProduto;
    texto = t("Mensagem nova");
    remetente = {};
  }
  auto comFoto = _avisarComFoto(titulo, texto, id, remetente);
  const bool mostrou = co_await std::move(comFoto);
  if (!mostrou) {
    auto simples = avisar(titulo, texto, id);
    co_await std::move(simples);
  }
  toques_[id] = std::move(aoTocar);
}

base::Tarefa<bool> Notificacoes::_avisarComFoto(const std::string& titulo, const std::string& texto,
                                                std::int64_t id, const RemetenteDoAviso& remetente) {
  if (!remetente.foto || !canalComFoto_) co_return false;
  const std::optional<std::string> mime = miniaturas_compartilhadas::mimeDoRaster(*remetente.foto);
  if (!mime) co_return false;
  const std::string imagem = gravarFoto(remetente.chave, *remetente.foto, *mime);
  if (imagem.empty()) co_return false;
  const std::string marca = marcaNova();
  marcas_[id] = marca;
  auto chamada = canalComFoto_->chamar("mostrar", motor::Mapa{{"id", id},
                                                              {"marca", marca},
                                                              {"titulo", titulo},
                                                              {"texto", texto},
                                                              {"imagem", imagem},
                                                              {"xml", ""}});
  motor::Resposta r = co_await chamada;
  const bool mostrou = r.ok() && r.valor == motor::Valor(true);
  if (!mostrou && marcas_[id] == marca) marcas_.erase(id);
  co_return mostrou;
}

base::Tarefa<void> Notificacoes::fechar(std::int64_t id) {
  if (!iniciadas_) co_return;
  auto t = chamarOsAvisos("fechar", motor::Mapa{{"id", id}});
  co_await std::move(t);
  abertas_.erase(id);
}

base::Tarefa<void> Notificacoes::limparDaConta() {
  auto abertas = std::move(abertas_);
  abertas_.clear();
  marcas_.clear();
  toques_.clear();
  if (canalComFoto_) canalComFoto_->invocar("limparConta", motor::Valor());
  if (!iniciadas_) co_return;
  for (std::int64_t id : abertas) {
    try {
      auto t = chamarOsAvisos("fechar", motor::Mapa{{"id", id}});
      co_await std::move(t);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_message("[avisos] aviso %lld não fechou: %s", static_cast<long long>(id), e.what());
    }
  }
}

} // namespace zerezi
