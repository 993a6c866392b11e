#include "core/filas/anexos_da_fila.hpp"

#include <glib.h>

#include <regex>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace zerezi {

namespace {

using nlohmann::json;

[[noreturn]] void anexosFalha(const char* codigo) { throw std::runtime_error(codigo); }

std::string anexosTexto(const json& parte, const char* chave) {
  auto it = parte.find(chave);
  if (it == parte.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

bool anexosTemCaminho(const json& parte) { return !anexosTexto(parte, "path").empty(); }

bool anexosEhArquivo(const std::string& tipo) { return tipo == "image" || tipo == "doc"; }

bool anexosHex32(const std::string& texto) {
  static const std::regex kHex("^[a-f0-9]{32}$");
  return std::regex_match(texto, kHex);
}

void anexosConferirNuvem(const json& objeto) {
  auto it = objeto.find("cloud_id");
  if (it == objeto.end() || it->is_null()) return;
  if (it->is_string() && it->get<std::string>().empty()) return;
  if (!it->is_string() || !anexosHex32(it->get<std::string>())) anexosFalha("queue_cloud_id_invalid");
}

// Only a plain http(s) address with a host reaches the executor's fetcher:
// user information in it would be a credential travelling in the item.
bool anexosEnderecoValido(const std::string& texto) {
  GError* erro = nullptr;
  GUri* uri = g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, &erro);
  if (!uri) {
    g_clear_error(&erro);
    return false;
  }
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const char* usuario = g_uri_get_userinfo(uri);
  const bool ok = esquema && (g_ascii_strcasecmp(esquema, "http") == 0 || g_ascii_strcasecmp(esquema, "https") == 0) &&
                  host && *host && !usuario;
  g_uri_unref(uri);
  return ok;
}

std::string anexosBase64(const std::string& bytes) {
  gchar* t = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r(t);
  g_free(t);
  return r;
}

bool anexosBase64Valido(const std::string& texto) {
  if (texto.size() % 4 != 0) return false;
  const auto fim = texto.find('=');
  if (fim != std::string::npos && (texto.size() - fim > 2 || texto.find_first_not_of('=', fim) != std::string::npos))
    return false;
  for (std::size_t i = 0; i < std::min(fim, texto.size()); ++i) {
    const char c = texto[i];
    if (!g_ascii_isalnum(c) && c != '+' && c != '/') return false;
  }
  return true;
}

std::string anexosDeBase64(const std::string& texto) {
  if (!anexosBase64Valido(texto)) anexosFalha("queue_attachment_unavailable");
  gsize n = 0;
  guchar* b = g_base64_decode(texto.c_str(), &n);
  std::string r(reinterpret_cast<const char*>(b), n);
  g_free(b);
  return r;
}

std::string anexosExtensao(const json& parte) {
  std::string nome;
  if (auto it = parte.find("nome"); it != parte.end() && !it->is_null())
    nome = it->is_string() ? it->get<std::string>() : it->dump();
  static const std::regex kExtensao(R"(\.[A-Za-z0-9]{1,10}$)");
  std::smatch m;
  if (std::regex_search(nome, m, kExtensao)) return m.str(0);
  return ".bin";
}

} // namespace

base::Tarefa<std::vector<nlohmann::json>> prepararAnexosDaFila(LeitorDeAnexo ler, bool executor,
                                                               std::vector<nlohmann::json> partes) {
  std::vector<json> prontas;
  std::size_t total = 0;
  for (const auto& original : partes) {
    json parte = original;
    const std::string tipo = anexosTexto(parte, "type");
    if (!executor) {
      if (tipo == "arquivo_remoto") anexosFalha("queue_remote_requires_local_approval");
      if (anexosEhArquivo(tipo)) {
        const std::string caminho = anexosTexto(parte, "path");
        if (caminho.empty()) anexosFalha("queue_attachment_unavailable");
        auto leitura = ler(caminho);
        const std::string bytes = co_await std::move(leitura);
        total += bytes.size();
        if (total > anexos_da_fila::kMaximoDeBytes) anexosFalha("queue_attachment_too_large");
        parte.erase("path");
        parte["queue_bytes"] = anexosBase64(bytes);
      }
    }
    prontas.push_back(std::move(parte));
  }
  co_return prontas;
}

base::Tarefa<std::vector<nlohmann::json>> abrirAnexosDaFila(std::string nomeRemoto, bool executor,
                                                            GravadorDeAnexo gravar, std::vector<nlohmann::json> partes,
                                                            AutorizadorDeAnexo autorizado) {
  std::vector<json> abertas;
  std::size_t total = 0;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    json parte = partes[i];
    if (!parte.is_object()) anexosFalha("queue_attachment_unavailable");
    const std::string tipo = anexosTexto(parte, "type");
    if (tipo == "arquivo_remoto") {
      if (!executor) {
        abertas.push_back(json{{"type", "arquivo_remoto"}, {"text", ""}, {"nome", nomeRemoto}});
        continue;
      }
      if (!anexosEnderecoValido(anexosTexto(parte, "text"))) anexosFalha("queue_remote_url_invalid");
      if (!autorizado || !autorizado(parte)) anexosFalha("queue_remote_requires_local_approval");
    }
    if (anexosEhArquivo(tipo)) anexosConferirNuvem(parte);
    if (tipo == "video_gerado") {
      json motivo = json::object();
      if (auto it = parte.find("motivo"); it != parte.end() && !it->is_null()) {
        const std::string texto = it->is_string() ? it->get<std::string>() : it->dump();
        motivo = json::parse(texto, nullptr, false);
      }
      if (motivo.is_object()) anexosConferirNuvem(motivo);
      if (!anexosHex32(anexosTexto(parte, "text"))) anexosFalha("queue_video_id_invalid");
    }
    auto bytesIt = parte.find("queue_bytes");
    if (bytesIt == parte.end()) {
      if (!anexosEhArquivo(tipo) && !anexosTemCaminho(parte)) {
        abertas.push_back(std::move(parte));
        continue;
      }
      if (!executor) {
        parte["path"] = "";
      } else if (!autorizado || !autorizado(parte)) {
        anexosFalha("queue_attachment_unavailable");
      }
      abertas.push_back(std::move(parte));
      continue;
    }
    const json texto = *bytesIt;
    parte.erase(bytesIt);
    if (!texto.is_string()) anexosFalha("queue_attachment_unavailable");
    if (texto.get_ref<const std::string&>().size() > anexos_da_fila::kMaximoDoTextoDeBytes)
      anexosFalha("queue_attachment_too_large");
    std::string bytes = anexosDeBase64(texto.get<std::string>());
    total += bytes.size();
    if (total > anexos_da_fila::kMaximoDeBytes) anexosFalha("queue_attachment_too_large");
    auto escrita = gravar(i, std::move(bytes), anexosExtensao(parte));
    parte["path"] = co_await std::move(escrita);
    abertas.push_back(std::move(parte));
  }
  co_return abertas;
}

std::string _fingerprintDoAnexoDaFila(const nlohmann::json& parte) {
  // nlohmann::json keeps object keys sorted, so the text is the same on every device.
  const std::string texto = json(parte).dump();
  gchar *r =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar *>(texto.data()), texto.size());
  std::string hex(r);
  g_free(r);
  return hex;
}

} // namespace zerezi
