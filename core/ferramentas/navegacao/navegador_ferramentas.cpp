#include "core/ferramentas/navegacao/navegador_ferramentas.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"

namespace zerezi {
namespace {



base::Tarefa<RespostaFerramenta> verNavegadorAberto(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  auto permissao = ferramentas::autorizar(Capacidade::navegador, "ler a aba aberta no navegador");
  co_await std::move(permissao);
  std::optional<std::string> texto;
  if (const auto ler = Ferramentas::instance().lerAbaAtiva) {
    std::optional<std::string> conversa;
    if (!chamada.conversaId.empty()) conversa = chamada.conversaId;
    auto leitura = ler(std::move(conversa));
    texto = co_await std::move(leitura);
  }
  if (chamada.conferir) chamada.conferir();
  const bool ok = texto && !texto->empty();
  co_return Acao::com(pedido.nome, ok, "Leu a aba aberta",
                               texto ? std::move(*texto)
                                     : std::string("Não há uma página aberta no navegador desta conversa."),
                               "Navegador conectado ao Zerezi")
      .paraOModelo(pedido.id);
}

// The file's bytes as base64, or none when it cannot be read.
std::optional<std::string> navegadorBase64DoArquivo(const std::string& caminho) {
  gchar* dados = nullptr;
  gsize n = 0;
  if (caminho.empty() || !g_file_get_contents(caminho.c_str(), &dados, &n, nullptr)) return std::nullopt;
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(dados), n);
  std::string r = b64;
  g_free(b64);
  g_free(dados);
  return r;
}

base::Tarefa<RespostaFerramenta> capturarNavegador(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  auto permissao = ferramentas::autorizar(Capacidade::navegador, "capturar a aba aberta no navegador");
  co_await std::move(permissao);
  std::optional<std::string> captura;
  if (const auto capturar = Ferramentas::instance().capturarAbaAtiva) {
    auto c = capturar();
    captura = co_await std::move(c);
  }
  if (chamada.conferir) chamada.conferir();
  if (!captura)
    co_return Acao::com(pedido.nome, false, "Não capturou o navegador",
                                 "Não há extensão Zerezi conectada a uma aba autorizada.",
                                 "Evidência visual da aba autorizada")
        .paraOModelo(pedido.id);
  std::string endereco;
  std::optional<ImagemDaFerramenta> imagem;
  const nlohmann::json j = nlohmann::json::parse(*captura, nullptr, false);
  if (j.is_object()) {
    const std::string url = j.value("url", nlohmann::json()).is_string() ? j["url"].get<std::string>() : "";
    if (url.starts_with("http://") || url.starts_with("https://")) endereco = url;
    const std::string caminho = j.value("path", nlohmann::json()).is_string() ? j["path"].get<std::string>() : "";
    if (auto b64 = navegadorBase64DoArquivo(caminho)) {
      const auto mime = j.value("mime", nlohmann::json());
      imagem = ImagemDaFerramenta{std::move(*b64), mime.is_string() ? mime.get<std::string>() : "image/jpeg"};
    }
  }
  Acao a = Acao::com(pedido.nome, true, "Capturou o navegador",
                              imagem ? std::string("Print da aba ativa anexado abaixo.") : *captura,
                              endereco.empty() ? std::string("Evidência visual da aba autorizada") : endereco);
  if (imagem) a.imagens.push_back(std::move(*imagem));
  co_return a.paraOModelo(pedido.id);
}


} // namespace

void registrarFerramentasDoNavegador() {
  registrarCorpoDoCatalogo("ver_navegador_aberto", verNavegadorAberto);
  registrarCorpoDoCatalogo("capturar_navegador", capturarNavegador);
}

} // namespace zerezi
