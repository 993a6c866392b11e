#include "vexo/nucleo/modelos.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "sync/primitivas_cripto.hpp"

namespace zerezi {

namespace {

constexpr std::array<std::string_view, 6> kMimesAceitos{"image/jpeg", "image/png",  "image/webp",
                                                         "video/mp4",  "video/webm", "video/quicktime"};
constexpr std::array<std::string_view, 5> kEstados{"recebido", "corrigindo", "publicado", "concluido", "rejeitado"};

// A member as the service's text: strings as they are, other values in
// their JSON form, absent or null as empty.
std::string comoTexto(const nlohmann::ordered_json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

} // namespace

VexoAnexo::VexoAnexo(std::string nome, std::string mime, std::string bytes)
    : nome_(std::move(nome)), mime_(std::move(mime)) {
  if (!mimeAceito(mime_) || bytes.empty() || bytes.size() > kBytesPorAnexo)
    throw ErroDeFormatoDoVexo("anexo_invalido");
  bytes_ = std::make_shared<const std::string>(std::move(bytes));
}

bool VexoAnexo::mimeAceito(std::string_view mime) {
  for (auto m : kMimesAceitos)
    if (m == mime) return true;
  return false;
}

std::string VexoAnexo::dados() const { return "data:" + mime_ + ";base64," + primitivas::b64Padrao(*bytes_); }

nlohmann::ordered_json VexoAnexo::toJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["nome"] = nome_;
  j["mime"] = mime_;
  j["dados"] = dados();
  return j;
}

std::size_t VexoAnexo::bytesDe(const std::vector<VexoAnexo>& lista) {
  std::size_t total = 0;
  for (const auto& a : lista) total += a.tamanho();
  return total;
}

bool VexoAnexo::cabe(const std::vector<VexoAnexo>& lista, const VexoAnexo& novo) {
  return lista.size() < kMaximoDeAnexos && bytesDe(lista) + novo.tamanho() <= kBytesNoTotal;
}

nlohmann::ordered_json VexoAmbiente::toJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["versao"] = versao;
  j["plataforma"] = plataforma;
  j["aparelho"] = aparelho;
  j["idioma"] = idioma;
  return j;
}

bool VexoRecibo::idValido(std::string_view id) {
  if (id.empty() || id.size() > 100) return false;
  for (unsigned char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

VexoRecibo VexoRecibo::fromJson(const nlohmann::ordered_json& j) {
  if (!j.is_object()) throw ErroDeFormatoDoVexo("recibo_invalido");
  const nlohmann::ordered_json* id = nullptr;
  for (const char* chave : {"id", "task", "task_id"})
    if (auto it = j.find(chave); it != j.end() && !it->is_null()) {
      id = &*it;
      break;
    }
  auto ok = j.find("ok");
  if (ok == j.end() || !ok->is_boolean() || !ok->get<bool>() || !id || !id->is_string() ||
      !idValido(id->get_ref<const std::string&>()))
    throw ErroDeFormatoDoVexo("recibo_invalido");
  return VexoRecibo{id->get<std::string>(), comoTexto(j, "resumo")};
}

VexoRelato VexoRelato::fromJson(const nlohmann::ordered_json& j) {
  if (!j.is_object()) throw ErroDeFormatoDoVexo("relato_invalido");
  auto id = j.find("id");
  if (id == j.end() || !id->is_string() || !VexoRecibo::idValido(id->get_ref<const std::string&>()))
    throw ErroDeFormatoDoVexo("relato_invalido");
  VexoRelato r{id->get<std::string>(), comoTexto(j, "titulo"), comoTexto(j, "estado"), comoTexto(j, "retorno"),
               comoTexto(j, "versao")};
  bool conhecido = false;
  for (auto e : kEstados) conhecido = conhecido || e == r.estado;
  if (!conhecido) throw ErroDeFormatoDoVexo("relato_invalido");
  return r;
}

} // namespace zerezi
