#include "data/registros/content_part.hpp"

#include "base/texto.hpp"
#include "data/registros/leitura_json_private.hpp"

namespace zerezi {
namespace {

using leitura::Json;

std::optional<std::string> formaOpcional(const Json& o, std::string_view chave) {
  return leitura::formaDeTexto(o, chave);
}

using leitura::forma;

// The media fields that images and documents share.
void lerMidia(const Json& o, ContentPart::Campos& c) {
  c.remoteIndex = leitura::numeroInteiro(o, "remote_index");
  c.cloudId = formaOpcional(o, "cloud_id");
  c.sensitive = leitura::verdadeiro(o, "sensitive");
  auto storage = formaOpcional(o, "storage");
  c.storage = storage ? *storage : (c.cloudId ? "cloud" : "local");
}

Json infoDeVideoLida(const Json& o) {
  auto texto = formaOpcional(o, "text");
  auto decodificado = leitura::decodificar(forma(o, "motivo", "{}"));
  if (!decodificado || !decodificado->is_object())
    return Json{{"id", texto.value_or("")}};
  Json info = std::move(*decodificado);
  if (texto)
    info["id"] = *texto;
  else
    info["id"] = leitura::formaDeTexto(info, "id").value_or("");
  return info;
}

ContentPart feedbackLido(const Json& o) {
  try {
    const Json* texto = leitura::valorDe(o, "text");
    Json objeto;
    if (texto && texto->is_string() && base::aparar(texto->get<std::string>()).starts_with("{")) {
      auto d = leitura::decodificar(texto->get<std::string>());
      if (!d || !d->is_object()) return ContentPart::responseFeedback("up");
      objeto = std::move(*d);
    } else {
      objeto = Json::object();
      if (texto) objeto["rating"] = leitura::formaDeTexto(*texto);
    }
    return ContentPart::responseFeedback(forma(objeto, "rating", "up"), forma(objeto, "reason"));
  } catch (const std::exception&) {
    return ContentPart::responseFeedback("up");
  }
}

std::string autorLido(const Json& o) {
  auto d = leitura::decodificar(forma(o, "text"));
  if (!d || !d->is_object()) return "{}";
  return leitura::codificar(*d);
}

} // namespace

ContentPart::ContentPart(Campos campos) : c_(std::make_shared<const Corpo>(std::move(campos))) {}

// Most parts read are text: the body is filled in place, with no move of
// the whole set of fields on the way.
ContentPart ContentPart::text(std::string text) {
  auto corpo = std::make_shared<Corpo>();
  corpo->campos.type = "text";
  corpo->campos.text = std::move(text);
  return ContentPart(std::shared_ptr<const Corpo>(std::move(corpo)));
}

ContentPart ContentPart::image(std::string mime, std::string path, std::optional<std::string> cloudId,
                               std::optional<std::string> fonte, std::optional<std::string> nome,
                               std::optional<std::int64_t> remoteIndex, bool sensitive, std::string storage) {
  Campos c;
  c.type = "image";
  c.mime = std::move(mime);
  c.path = std::move(path);
  c.cloudId = std::move(cloudId);
  c.fonte = std::move(fonte);
  c.nome = std::move(nome);
  c.remoteIndex = remoteIndex;
  c.sensitive = sensitive;
  c.storage = std::move(storage);
  return ContentPart(std::move(c));
}

ContentPart ContentPart::metadado(std::string text, std::string type, std::optional<std::int64_t> tamanho) {
  Campos c;
  c.type = std::move(type);
  c.text = std::move(text);
  c.tamanho = tamanho;
  return ContentPart(std::move(c));
}

ContentPart ContentPart::videoGerado(const nlohmann::ordered_json& info, std::optional<std::string> path,
                                     bool sensitive) {
  Campos c;
  c.type = "video_gerado";
  c.text = forma(info, "id");
  c.motivo = leitura::codificar(info);
  c.mime = "video/mp4";
  c.storage = "local";
  c.path = std::move(path);
  c.sensitive = sensitive;
  return ContentPart(std::move(c));
}

ContentPart ContentPart::responseFeedback(std::string_view rating, std::string_view reason) {
  Json o = {{"rating", rating == "down" ? "down" : "up"}};
  auto motivo = base::aparar(reason);
  if (!motivo.empty()) o["reason"] = motivo;
  Campos c;
  c.type = "response_feedback";
  c.text = leitura::codificar(o);
  return ContentPart(std::move(c));
}

ContentPart ContentPart::fromJson(const nlohmann::ordered_json& o) {
  const std::string tipo = forma(o, "type");
  Campos c;
  c.type = tipo;
  if (tipo == "image") {
    c.path = formaOpcional(o, "path");
    c.mime = forma(o, "mime", "image/jpeg");
    lerMidia(o, c);
    c.fonte = formaOpcional(o, "fonte");
    c.nome = formaOpcional(o, "nome");
  } else if (tipo == "doc") {
    c.path = formaOpcional(o, "path");
    c.mime = forma(o, "mime", "application/octet-stream");
    c.nome = forma(o, "nome", "documento");
    c.tamanho = leitura::numeroInteiro(o, "tamanho").value_or(0);
    c.lido = leitura::verdadeiro(o, "lido");
    c.motivo = formaOpcional(o, "motivo");
    lerMidia(o, c);
  } else if (tipo == "video_gerado") {
    return videoGerado(infoDeVideoLida(o), formaOpcional(o, "path"), leitura::verdadeiro(o, "sensitive"));
  } else if (tipo == "media_deleted") {
    c.remoteIndex = leitura::numeroInteiro(o, "remote_index");
  } else if (tipo == "arquivo_remoto") {
    c.text = forma(o, "text");
    c.nome = forma(o, "nome", "arquivo");
    c.motivo = forma(o, "motivo");
    c.storage = "remoto";
  } else if (tipo == "plano" || tipo == "mencao" || tipo == "plano_aprovado" || tipo == "plano_fila" ||
             tipo == "resposta_incompleta" || tipo == "recado") {
    c.text = forma(o, "text");
  } else if (tipo == "uso_contexto") {
    c.tamanho = leitura::numeroInteiro(o, "tamanho");
    c.text = "";
  } else if (tipo == "response_feedback") {
    return feedbackLido(o);
  } else if (tipo == "autor") {
    c.text = autorLido(o);
  } else if (tipo.empty() || tipo == "text") {
    c.type = "text";
    c.text = forma(o, "text");
  } else {
    c.original = leitura::codificar(o);
  }
  return ContentPart(std::move(c));
}

nlohmann::ordered_json ContentPart::toJson() const {
  const Campos& c = c_->campos;
  if (c.original) {
    if (auto lido = leitura::decodificar(*c.original)) return std::move(*lido);
  }
  Json j = {{"type", c.type}};
  if (c.text) j["text"] = *c.text;
  if (c.path) j["path"] = *c.path;
  if (c.mime) j["mime"] = *c.mime;
  if (c.remoteIndex) j["remote_index"] = *c.remoteIndex;
  if (c.cloudId) j["cloud_id"] = *c.cloudId;
  if (c.sensitive) j["sensitive"] = true;
  j["storage"] = c.storage;
  if (c.fonte) j["fonte"] = *c.fonte;
  if (c.nome) j["nome"] = *c.nome;
  if (c.tamanho) j["tamanho"] = *c.tamanho;
  if (c.type == "doc") j["lido"] = c.lido;
  if (c.motivo) j["motivo"] = *c.motivo;
  return j;
}

const std::string& ContentPart::jsonCodificado() const {
  std::call_once(c_->codificado, [this] {
    c_->json = c_->campos.original ? *c_->campos.original : leitura::codificar(toJson());
  });
  return c_->json;
}

bool ContentPart::naNuvem() const {
  const Campos& c = c_->campos;
  return c.storage == "cloud" && c.cloudId && !c.cloudId->empty();
}

std::string ContentPart::caminhoDoTexto() const { return c_->campos.path.value_or("") + ".txt"; }

nlohmann::ordered_json ContentPart::infoDoVideo() const {
  const Campos& c = c_->campos;
  if (c.type != "video_gerado") return Json::object();
  auto d = leitura::decodificar(c.motivo.value_or("{}"));
  if (!d || !d->is_object()) return Json{{"id", c.text.value_or("")}};
  return std::move(*d);
}

} // namespace zerezi
