#include "ui/chat/guardar_imagem_gerada.hpp"

#include <filesystem>
#include <fstream>
#include <vector>

#include <libsoup/soup.h>

#include "base/objeto_g.hpp"
#include "base/texto.hpp"
#include "core/documentos/item_da_biblioteca.hpp"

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

std::optional<ImagemSalva> gravar(std::vector<std::uint8_t> bytes, std::string mime, bool privada) {
  try {
    gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes.data(), bytes.size());
    std::string digest(h);
    g_free(h);
    fs::path pasta = biblioteca::pastaDasMidias(privada ? "imagens/privadas" : "imagens/geradas");
    fs::path alvo = pasta / (digest + extensaoDoTipo(mime));
    if (!fs::exists(alvo)) {
      fs::path tmp = alvo;
      tmp += ".tmp";
      {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        f.flush();
        if (!f) return std::nullopt;
      }
      fs::rename(tmp, alvo);
    }
    return ImagemSalva{alvo.string(), mime, static_cast<std::int64_t>(bytes.size())};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

base::Tarefa<std::optional<ImagemSalva>> baixar(SoupSession* sessao, std::string endereco, bool privada) {
  base::ObjetoG<SoupMessage> msg(soup_message_new("GET", endereco.c_str()));
  if (!msg.get()) co_return std::nullopt;
  SoupMessage* m = msg.get();
  auto iniciar = [sessao, m](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    soup_session_send_async(sessao, m, G_PRIORITY_DEFAULT, c, cb, d);
  };
  auto envio = base::gio(iniciar);
  base::ResultadoGio r = co_await envio;
  base::ObjetoG<GInputStream> corpo(soup_session_send_finish(sessao, r, nullptr));
  if (!corpo.get() || soup_message_get_status(m) != SOUP_STATUS_OK) co_return std::nullopt;
  const char* tipo = soup_message_headers_get_content_type(soup_message_get_response_headers(m), nullptr);
  std::string mime = base::minusculasAscii(tipo ? tipo : "");
  if (!mime.starts_with("image/")) co_return std::nullopt;

  std::vector<std::uint8_t> bytes;
  GInputStream* entrada = corpo.get();
  for (;;) {
    auto ler = [entrada](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      g_input_stream_read_bytes_async(entrada, 65536, G_PRIORITY_DEFAULT, c, cb, d);
    };
    auto leitura = base::gio(ler);
    base::ResultadoGio lr = co_await leitura;
    GBytes* pedaco = g_input_stream_read_bytes_finish(entrada, lr, nullptr);
    if (!pedaco) co_return std::nullopt;
    gsize n = 0;
    auto* p = static_cast<const std::uint8_t*>(g_bytes_get_data(pedaco, &n));
    if (n > 0) bytes.insert(bytes.end(), p, p + n);
    g_bytes_unref(pedaco);
    if (n == 0) break;
    if (bytes.size() > kMaximo) co_return std::nullopt; // stop reading at once
  }
  if (bytes.empty()) co_return std::nullopt;
  auto trabalho = [b = std::move(bytes), mime, privada]() mutable { return gravar(std::move(b), mime, privada); };
  auto salvo = co_await base::emTrabalhador(std::move(trabalho));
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

  base::ObjetoG<SoupSession> sessao(soup_session_new_with_options("timeout", 30u, nullptr));
  std::optional<ImagemSalva> salvo;
  try {
    auto download = baixar(sessao.get(), alvo, privada);
    salvo = co_await std::move(download);
  } catch (const base::TarefaCancelada&) {
    soup_session_abort(sessao.get());
    throw;
  } catch (const std::exception&) {
    salvo.reset();
  }
  soup_session_abort(sessao.get());
  co_return salvo;
}

} // namespace zerezi
