#include "app/chat/midias/guardar_imagem_gerada.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

#include "app/chat/midias/gravacao_na_biblioteca.hpp"
#include "base/texto.hpp"
#include "data/log_local.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "rede/transporte_http.hpp"

namespace fs = std::filesystem;

namespace zerezi {

namespace {

constexpr std::size_t kMaximo = 8388608;

std::string extensaoDoTipo(const std::string& mime) {
  if (mime == "image/png") return ".png";
  if (mime == "image/webp") return ".webp";
  if (mime == "image/gif") return ".gif";
  return ".jpg";
}

// Runs on a worker; a failure reaches the download's caller, which logs it.
ImagemSalva gravar(std::vector<std::uint8_t> bytes, std::string mime, bool privada) {
  const std::string_view dados(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  fs::path pasta = privada ? pastaPrivadaDaBiblioteca() : biblioteca::pastaDasMidias("imagens/geradas");
  fs::path alvo = pasta / (biblioteca::sha256Hex(dados) + extensaoDoTipo(mime));
  // Two downloads of one image write the same bytes through their own temporaries.
  biblioteca::gravarSeNovo(alvo.string(), dados);
  return ImagemSalva{alvo.string(), mime, static_cast<std::int64_t>(bytes.size())};
}

base::Tarefa<std::optional<ImagemSalva>> baixar(transporte::ClienteHttp& cliente, std::string endereco, bool privada) {
  transporte::PedidoHttp pedido("GET", endereco);
  auto envio = transporte::sendOrThrow(cliente, pedido);
  transporte::RespostaEmFluxo resposta = co_await std::move(envio);
  if (resposta.status() != 200) co_return std::nullopt;
  std::string mime = base::minusculasAscii(resposta.tipoDoConteudo());
  if (!mime.starts_with("image/")) co_return std::nullopt;

  std::vector<std::uint8_t> bytes;
  auto pedacos = resposta.pedacos(65536);
  while (auto pedaco = co_await pedacos.proximo()) {
    bytes.insert(bytes.end(), pedaco->begin(), pedaco->end());
    if (bytes.size() > kMaximo) co_return std::nullopt; // stop reading at once
  }
  if (bytes.empty()) co_return std::nullopt;
  auto trabalho = [b = std::move(bytes), mime, privada]() mutable { return gravar(std::move(b), mime, privada); };
  ImagemSalva salvo = co_await base::emTrabalhador(std::move(trabalho));
  co_return salvo;
}

} // namespace

std::string pastaPrivadaDaBiblioteca() { return biblioteca::pastaDasMidias("imagens/privadas"); }

base::Tarefa<std::optional<ImagemSalva>> guardarImagemGerada(std::string endereco, bool privada) {
  GUri* uri = g_uri_parse(base::aparar(endereco).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) co_return std::nullopt;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  bool valido = esquema && g_ascii_strcasecmp(esquema, "https") == 0 && host && *host;
  gchar* texto = g_uri_to_string(uri);
  std::string alvo = texto ? texto : "";
  g_free(texto);
  g_uri_unref(uri);
  if (!valido) co_return std::nullopt;

  // Closed on every way out, a cancelled download too.
  transporte::ClienteHttp cliente(std::chrono::seconds(30));
  std::optional<ImagemSalva> salvo;
  try {
    auto download = baixar(cliente, alvo, privada);
    salvo = co_await std::move(download);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("guardar_imagem_gerada_falhou");
    salvo.reset();
  }
  co_return salvo;
}

} // namespace zerezi
