#include "app/janela/abertura_de_urls.hpp"

#include <memory>
#include <optional>
#include <stdexcept>

#include "app/estado/nucleo/processo.hpp"
#include "base/tarefa.hpp"
#include "core/documentos/guarda_de_abertura.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "plataforma/abertura_de_urls.hpp"
#include "plataforma/plugins.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {
std::unique_ptr<motor::CanalDeMetodo>& canalDasUrls() {
  static std::unique_ptr<motor::CanalDeMetodo> c;
  return c;
}
} // namespace

AberturaDeUrls& AberturaDeUrls::instance() {
  static AberturaDeUrls a;
  return a;
}

void AberturaDeUrls::usarMensageiro(const motor::Mensageiro& m) {
  canalDasUrls() = std::make_unique<motor::CanalDeMetodo>(m, plataforma::canalDoPlugin("abertura_de_urls"));
}

base::Tarefa<void> AberturaDeUrls::abrir(std::string url) {
  // Refused here too, so a bad link never leaves the module.
  if (!plataforma::urlPodeSerAberta(url)) throw std::invalid_argument("endereço não permitido");
  if (!canalDasUrls()) {
    motor::Aplicativo* app = processo::aplicativo();
    if (!app) throw std::runtime_error("abertura de endereços indisponível");
    usarMensageiro(app->mensageiro());
  }
  auto espera = canalDasUrls()->chamar("abrir", motor::Mapa{{"url", std::move(url)}});
  motor::Resposta r = co_await espera;
  if (r.tipo == motor::Resposta::Tipo::erro && r.codigo == "url_invalida") throw std::invalid_argument(r.mensagem);
  if (!r.ok()) throw std::runtime_error(r.mensagem.empty() ? "abertura de endereços indisponível" : r.mensagem);
}

base::Tarefa<void> AberturaDeUrls::abrirArquivo(std::string caminho) {
  // Named first: a capturing lambda inside the co_await expression is freed twice by g++ 12.
  auto verificar = [caminho] { return abertura::porQueNaoAbrir(caminho); };
  std::optional<std::string> motivo = co_await base::emTrabalhador(std::move(verificar));
  if (motivo) throw std::invalid_argument(*motivo);
  if (!canalDasUrls()) {
    motor::Aplicativo* app = processo::aplicativo();
    if (!app) throw std::runtime_error("abertura de arquivos indisponível");
    usarMensageiro(app->mensageiro());
  }
  auto espera = canalDasUrls()->chamar("abrirArquivo", motor::Mapa{{"caminho", std::move(caminho)}});
  motor::Resposta r = co_await espera;
  if (r.tipo == motor::Resposta::Tipo::erro && r.codigo == "arquivo_recusado")
    throw std::invalid_argument(t("Por segurança, o Zerezi não abre programas, scripts nem atalhos de aplicativo. "
                                  "Salve o arquivo e confira antes de usar."));
  if (!r.ok()) throw std::runtime_error(r.mensagem.empty() ? "abertura de arquivos indisponível" : r.mensagem);
}

} // namespace zerezi
