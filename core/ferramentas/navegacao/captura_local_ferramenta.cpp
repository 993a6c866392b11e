// The capturar_pagina_local body: the fence (twice for a file, so that a
// link cannot lead out of the project), the person's permission, the
// browser, and the print compacted for the model.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/ferramentas/navegacao/captura_local.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {
namespace {

struct CapturaTamanho {
  int largura = 0;
  int altura = 0;
};

void capturaAoSaberOTamanho(GdkPixbufLoader*, int largura, int altura, gpointer dado) {
  *static_cast<CapturaTamanho*>(dado) = {largura, altura};
}

// Width and height of an encoded image, read by its decoder.
CapturaTamanho capturaTamanhoDaImagem(const std::string& base64) {
  gsize n = 0;
  guchar* bytes = g_base64_decode(base64.c_str(), &n);
  CapturaTamanho t;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  g_signal_connect(loader, "size-prepared", G_CALLBACK(capturaAoSaberOTamanho), &t);
  gdk_pixbuf_loader_write(loader, bytes, n, nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  g_free(bytes);
  return t;
}

std::string capturaRaiz(const ChamadaDeFerramenta& chamada) {
  const auto projeto = Projetos::instance().resolverProjeto(chamada.projeto);
  if (!projeto || projeto->remoto() || projeto->naRede() || projeto->caminho.empty()) return {};
  return projeto->caminho;
}

std::string capturaAlvo(const std::string& url) {
  GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  std::string alvo;
  if (u && g_uri_get_host(u) && *g_uri_get_host(u)) {
    alvo = g_uri_get_host(u);
    if (g_uri_get_port(u) > 0) alvo += ":" + std::to_string(g_uri_get_port(u));
  } else {
    std::string caminho = u ? g_uri_get_path(u) : url;
    while (caminho.ends_with("/")) caminho.pop_back();
    alvo = ferramentas::_base(caminho);
  }
  if (u) g_uri_unref(u);
  return alvo;
}

struct CapturaArquivo {
  bool existe = false;
  std::string caminho;
  std::string url;
  std::string raiz;
};

CapturaArquivo capturaResolverArquivo(const std::string& url, const std::string& raiz) {
  CapturaArquivo r;
  gchar* nome = g_filename_from_uri(url.c_str(), nullptr, nullptr);
  r.caminho = nome ? std::filesystem::path(nome).lexically_normal().string() : url;
  g_free(nome);
  std::error_code e;
  r.existe = std::filesystem::exists(r.caminho, e);
  if (!r.existe) return r;
  const auto real = std::filesystem::canonical(r.caminho, e);
  const auto raizReal = std::filesystem::canonical(raiz, e);
  if (real.empty() || raizReal.empty()) {
    r.existe = false;
    return r;
  }
  gchar* u = g_filename_to_uri(real.c_str(), nullptr, nullptr);
  r.url = u ? u : "";
  g_free(u);
  r.raiz = raizReal.string();
  return r;
}

bool capturaSemSandboxPermitida() {
  Store& s = Ferramentas::instance().store();
  return s.pronto() && s.capturaSemSandboxPermitida();
}

int capturaNumero(const nlohmann::ordered_json& args, const char* chave, int minimo, int maximo, int padrao) {
  const auto it = args.is_object() ? args.find(chave) : args.end();
  return Ferramentas::_fazer_limitado(it != args.end() ? *it : nlohmann::ordered_json(), minimo, maximo, padrao);
}

base::Tarefa<RespostaFerramenta> capturarPaginaLocal(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string url = base::aparar(ferramentas::textoDoArgumento(args, "url"));
  if (!ferramentaDisponivelNestaPlataforma(pedido.nome))
    co_return Acao::falha(pedido.nome, "Captura local indisponível",
                          "capturar_pagina_local só funciona no computador (Windows, Linux ou macOS). Neste aparelho "
                          "não há como abrir um navegador invisível.")
        .paraOModelo(pedido.id);
  const std::string raiz = capturaRaiz(chamada);
  const std::optional<std::string> raizOuNada = raiz.empty() ? std::nullopt : std::optional(raiz);
  std::optional<std::string> recusa = CercaDeCapturaLocal::recusa(url, dentroDaCerca, raizOuNada);
  if (!recusa && base::minusculasAscii(url).starts_with("file:")) {
    auto resolver = [url, raiz] { return capturaResolverArquivo(url, raiz); };
    CapturaArquivo arquivo = co_await base::emTrabalhador(std::move(resolver));
    if (chamada.conferir) chamada.conferir();
    recusa = arquivo.existe ? CercaDeCapturaLocal::recusa(arquivo.url, dentroDaCerca, arquivo.raiz)
                            : std::optional<std::string>("Arquivo não encontrado: " + arquivo.caminho);
  }
  if (recusa) co_return Acao::falha(pedido.nome, "Endereço recusado", *recusa, url).paraOModelo(pedido.id);

  auto permissao = ferramentas::autorizar(Capacidade::aplicativos, "capturar página local: " + url);
  co_await std::move(permissao);

  const auto navegador = CapturaLocal::localizar();
  if (!navegador)
    co_return Acao::falha(pedido.nome, "Nenhum navegador encontrado",
                          "Não encontrei Google Chrome, Microsoft Edge, Brave nem Chromium instalado neste computador, "
                          "então não há como tirar o print. Peça à pessoa para instalar um deles (ou apontar a "
                          "variável ZEREZI_NAVEGADOR para o executável) e não repita a chamada antes disso.",
                          url)
        .paraOModelo(pedido.id);
  const int largura = capturaNumero(args, "largura", 320, 3840, 1280);
  const int altura = capturaNumero(args, "altura", 240, 4320, 800);
  const int esperar = capturaNumero(args, "esperar_ms", 0, 15000, 0);
  // Dropping the sandbox for a page that may be hostile is the person's call.
  const auto sandbox = capturaSemSandboxPermitida() ? SandboxDoNavegador::dispensavelComConsentimento
                                                    : SandboxDoNavegador::obrigatorio;
  auto captura = CapturaLocal::capturar(url, *navegador, largura, altura, esperar, sandbox);
  CapturaDePagina c = co_await std::move(captura);
  if (chamada.conferir) chamada.conferir();
  if (!c.png && c.sandboxFalhou && sandbox == SandboxDoNavegador::obrigatorio)
    co_return Acao::falha(pedido.nome, "Print precisa de sandbox", kCapturaPrecisaDeSandbox, url)
        .paraOModelo(pedido.id);
  if (!c.png)
    co_return Acao::falha(pedido.nome, "Não capturou a página local",
                          c.erro.empty() ? std::string("O navegador não gerou o print.") : c.erro, url)
        .paraOModelo(pedido.id);

  const auto& compactar = Ferramentas::instance().vizinhos.imagemParaOModelo;
  if (!compactar) throw std::runtime_error("leitor de imagens indisponível");
  ImagemDaFerramenta png;
  png.mime = "image/png";
  {
    gchar* b64 = g_base64_encode(c.png->data(), c.png->size());
    png.base64 = b64;
    g_free(b64);
  }
  auto compactacao = compactar(std::move(png));
  ImagemDaFerramenta imagem = co_await std::move(compactacao);
  auto medir = [b64 = imagem.base64] { return capturaTamanhoDaImagem(b64); };
  const CapturaTamanho t = co_await base::emTrabalhador(std::move(medir));
  std::string texto = "Print de " + url + " em " + std::to_string(largura) + "x" + std::to_string(altura) +
                      " anexado abaixo (" + std::to_string(t.largura) + "x" + std::to_string(t.altura) + ").";
  if (c.semSandbox)
    texto += "\nAviso: este sistema não deixou o sandbox do navegador subir; o print foi tirado sem sandbox, só para "
             "esta página local.";
  Acao a;
  a.nome = pedido.nome;
  a.ok = true;
  a.rotulo = "Capturou " + capturaAlvo(url);
  a.texto = std::move(texto);
  a.detalhe = url;
  a.imagens.push_back(std::move(imagem));
  co_return a.paraOModelo(pedido.id);
}

} // namespace

void registrarCapturaLocal() {
  registrarCorpoDoCatalogo("capturar_pagina_local", capturarPaginaLocal);
}

} // namespace zerezi
