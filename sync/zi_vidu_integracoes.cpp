// Outside connections of the account and its skills.
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zi_vidu_corpo.hpp"

namespace zerezi {

using nlohmann::json;

base::Tarefa<json> ZiVidu::whatsappConectar(std::string numero, std::string phoneNumberId,
                                            std::string token) const {
  return enviarComCorpo(*this, "POST", _url("/whatsapp"),
                        json{{"numero", numero}, {"phone_number_id", phoneNumberId}, {"token", token}});
}

base::Tarefa<json> ZiVidu::whatsappDesconectar(std::optional<std::string> phoneNumberId) const {
  std::optional<Consulta> consulta;
  if (phoneNumberId && !phoneNumberId->empty()) consulta = Consulta{{"phone_number_id", *phoneNumberId}};
  return _send("DELETE", _url("/whatsapp", consulta));
}

base::Tarefa<json> ZiVidu::whatsappCoexistenciaIniciar() const {
  return _send("POST", _url("/whatsapp/coexistencia/iniciar"));
}

base::Tarefa<json> ZiVidu::whatsappCoexistenciaEstado(std::string state) const {
  return _send("GET", _url("/whatsapp/coexistencia/status", Consulta{{"state", state}}));
}

base::Tarefa<json> ZiVidu::databaseConectar(std::string database, std::string engine, std::string host,
                                            std::string label, std::string password, int port, bool ssl,
                                            std::string username) const {
  json corpo = {{"engine", engine},     {"host", host},         {"port", port}, {"database", database},
                {"username", username}, {"password", password}, {"ssl", ssl}};
  if (std::string rotulo = base::aparar(label); !rotulo.empty()) corpo["label"] = rotulo;
  return enviarComCorpo(*this, "POST", _url("/database"), std::move(corpo));
}

base::Tarefa<json> ZiVidu::databaseDesconectar() const { return _send("DELETE", _url("/database")); }

base::Tarefa<json> ZiVidu::emailConectar(std::string email, std::string imapHost, int imapPort,
                                         std::string imapSecurity, std::string password, std::string smtpHost,
                                         int smtpPort, std::string smtpSecurity, std::string username) const {
  json corpo = {{"email", email},         {"username", username},   {"password", password},
                {"imap_host", imapHost},  {"imap_port", imapPort},  {"imap_security", imapSecurity},
                {"smtp_host", smtpHost},  {"smtp_port", smtpPort},  {"smtp_security", smtpSecurity}};
  return enviarComCorpo(*this, "POST", _url("/email"), std::move(corpo));
}

base::Tarefa<json> ZiVidu::emailDesconectar() const { return _send("DELETE", _url("/email")); }

base::Tarefa<json> ZiVidu::githubIniciar() const { return _send("POST", _url("/github/iniciar")); }
base::Tarefa<json> ZiVidu::githubEstado() const { return _send("GET", _url("/github")); }
base::Tarefa<json> ZiVidu::githubDesconectar() const { return _send("DELETE", _url("/github")); }

base::Tarefa<json> ZiVidu::googleIniciar() const { return _send("POST", _url("/google/iniciar")); }
base::Tarefa<json> ZiVidu::googleEstado() const { return _send("GET", _url("/google")); }
base::Tarefa<json> ZiVidu::googleDesconectar() const { return _send("DELETE", _url("/google")); }

namespace {

// The client is a parameter, so the task's frame holds its copy.
base::Tarefa<json> estadoDoGithub(ZiVidu z) {
  auto pedido = z.githubEstado();
  co_return co_await std::move(pedido);
}

base::Tarefa<json> estadoDoGoogle(ZiVidu z) {
  auto pedido = z.googleEstado();
  co_return co_await std::move(pedido);
}

} // namespace

ZiVidu::EstadoLigado ZiVidu::githubEstadoLigado() const {
  return [z = *this] { return estadoDoGithub(z); };
}

ZiVidu::EstadoLigado ZiVidu::googleEstadoLigado() const {
  return [z = *this] { return estadoDoGoogle(z); };
}

base::Tarefa<json> ZiVidu::conectoresEstado() const { return _send("GET", _url("/conectores")); }

base::Tarefa<json> ZiVidu::conectorIniciar(std::string id) const {
  return _send("POST", _url(caminhoCodificado({"conectores", id, "iniciar"})));
}

base::Tarefa<json> ZiVidu::conectorDesconectar(std::string id) const {
  return _send("DELETE", _url(caminhoCodificado({"conectores", id})));
}

base::Tarefa<json> ZiVidu::habilidades() const { return _send("GET", _url("/skills")); }

base::Tarefa<json> ZiVidu::ligarHabilidade(std::string id, bool ligar) const {
  return enviarComCorpo(*this, "POST", _url("/skills"), json{{"id", id}, {"ligar", ligar}});
}

} // namespace zerezi
