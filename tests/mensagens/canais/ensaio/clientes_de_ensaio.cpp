#include "tests/mensagens/canais/ensaio/clientes_de_ensaio.hpp"

#include <glib.h>

#include <cctype>

#include "mensagens/estado/cripto_mensagens.hpp"

namespace ensaio {

using nlohmann::json;

namespace {

std::string escapado(const std::string& texto) {
  gchar* e = g_markup_escape_text(texto.c_str(), static_cast<gssize>(texto.size()));
  std::string r(e);
  g_free(e);
  return r;
}

std::string digitos(const std::string& texto) {
  std::string r;
  for (unsigned char c : texto)
    if (std::isdigit(c)) r += static_cast<char>(c);
  return r;
}

std::int64_t agora() { return g_get_real_time() / G_USEC_PER_SEC; }

} // namespace

ClientesDeEnsaio::ClientesDeEnsaio(fakes::ServicoDeConta& servico, json contas, std::string marca)
    : servico_(servico), contas_(std::move(contas)), marca_(std::move(marca)) {
  servico_.aoRegistrarNaFila([this](const std::string& aparelho) {
    for (const auto& e : historico_) entregar(aparelho, e);
  });
  servico_.responder("GET", "/ensaio/cliente", [this](const fakes::PedidoAoServico&) { return pagina(""); });
  servico_.responder("POST", "/ensaio/cliente", [this](const fakes::PedidoAoServico& p) { return receber(p); });
  servico_.responder("POST", "/ensaio/aviso", [this](const fakes::PedidoAoServico& p) { return avisar(p); });
}

json ClientesDeEnsaio::evento(const std::string& id, const std::string& conta, const std::string& numero,
                              const std::string& nome, const std::string& texto, std::int64_t ts) {
  const bool site = conta.starts_with("site:");
  return {{"t", "msg"},
          {"conta", conta},
          {"conversa", numero},
          {"id", id},
          {"ts", ts},
          {"minha", false},
          {"tipo", "text"},
          {"texto", texto},
          {"nome", nome},
          {"origem", site ? "site" : "webhook"}};
}

void ClientesDeEnsaio::entregar(const std::string& aparelho, const json& e) {
  std::string publica;
  if (!zerezi::CriptoMensagens::deTexto(servico_.chavePublicaNaFila(aparelho), publica)) return;
  try {
    const std::string envelope = zerezi::CriptoMensagens::selarEnvelope(aparelho, publica, e.dump());
    servico_.empurrarNaFila(aparelho, json{{"envelope", envelope}}.dump());
  } catch (const std::exception& falha) {
    g_printerr("servico_de_ensaio: não selei para %s: %s\n", aparelho.c_str(), falha.what());
  }
}

void ClientesDeEnsaio::semear(const std::string& conta, const std::string& numero, const std::string& nome,
                              const std::string& texto, std::int64_t ts) {
  historico_.push_back(evento("semente." + std::to_string(sementes_++), conta, numero, nome, texto, ts));
}

json ClientesDeEnsaio::escrever(const std::string& conta, const std::string& numero, const std::string& nome,
                                const std::string& texto, std::int64_t ts) {
  json e = evento("cliente." + marca_ + std::to_string(proximo_++), conta, numero, nome, texto, ts ? ts : agora());
  historico_.push_back(e);
  for (const auto& aparelho : servico_.aparelhosNaFila()) entregar(aparelho, e);
  return e;
}

fakes::RespostaDoServico ClientesDeEnsaio::pagina(const std::string& aviso) const {
  std::string opcoes;
  for (const auto& c : contas_) {
    const std::string id = c.value("id", "");
    opcoes += "<option value=\"" + escapado(id) + "\">" + escapado(c.value("canal_nome", c.value("canal", ""))) +
              " — " + escapado(c.value("apelido", id)) + "</option>";
  }
  std::string html =
      "<!doctype html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>Escrever como cliente</title>"
      "<style>body{font:16px sans-serif;max-width:34em;margin:2em auto}label{display:block;margin:.8em 0 .2em}"
      "input,select,textarea{width:100%;font:inherit}button{margin-top:1em;font:inherit}</style></head><body>"
      "<h1>Escrever como cliente</h1>";
  if (!aviso.empty()) html += "<p role=\"status\">" + escapado(aviso) + "</p>";
  html += "<form method=\"post\" action=\"/ensaio/cliente\">"
          "<label for=\"conta\">Canal</label><select id=\"conta\" name=\"conta\">" +
          opcoes +
          "</select>"
          "<label for=\"numero\">Número ou identificador do cliente</label>"
          "<input id=\"numero\" name=\"numero\" value=\"5511988887777\" required>"
          "<label for=\"nome\">Nome do cliente</label><input id=\"nome\" name=\"nome\" value=\"Carla Mendes\">"
          "<label for=\"texto\">Mensagem</label><textarea id=\"texto\" name=\"texto\" rows=\"4\" required></textarea>"
          "<button type=\"submit\">Enviar como cliente</button></form>"
          "<h2>Aviso push aos aparelhos da conta</h2><form method=\"post\" action=\"/ensaio/aviso\">"
          "<label for=\"titulo\">Título</label><input id=\"titulo\" name=\"titulo\" "
          "value=\"Tarefa longa concluída\">"
          "<label for=\"aviso\">Texto</label><input id=\"aviso\" name=\"texto\" required>"
          "<label for=\"link\">Link (zerezi://…, opcional)</label><input id=\"link\" name=\"link\" "
          "value=\"zerezi://tarefas?aba=longa\">"
          "<button type=\"submit\">Mandar aviso</button></form></body></html>";
  return {200, html, {{"Content-Type", "text/html; charset=utf-8"}}};
}

fakes::RespostaDoServico ClientesDeEnsaio::receber(const fakes::PedidoAoServico& p) {
  auto campos = fakes::camposDaConsulta(p.corpo);
  const std::string conta = campos["conta"];
  bool conhecida = false;
  for (const auto& c : contas_) conhecida = conhecida || c.value("id", "") == conta;
  // A website visitor has an id of letters too; a phone is its digits.
  const std::string numero = conta.starts_with("site:") || conta.starts_with("messenger:") ||
                                     conta.starts_with("instagram:")
                                 ? campos["numero"]
                                 : digitos(campos["numero"]);
  const std::string texto = campos["texto"];
  if (!conhecida || numero.empty() || texto.empty() || texto.size() > 4096 || numero.size() > 64) {
    auto r = pagina("Escolha um canal e escreva o número e a mensagem.");
    r.status = 400;
    return r;
  }
  const std::string nome = campos["nome"].empty() ? numero : campos["nome"].substr(0, 80);
  escrever(conta, numero, nome, texto);
  const auto aparelhos = servico_.aparelhosNaFila().size();
  return pagina(aparelhos ? "Mensagem enviada a " + std::to_string(aparelhos) + " aparelho(s)."
                          : "Mensagem guardada: nenhum aparelho entrou ainda; ela chega quando um entrar.");
}

fakes::RespostaDoServico ClientesDeEnsaio::avisar(const fakes::PedidoAoServico& p) {
  auto campos = fakes::camposDaConsulta(p.corpo);
  if (campos["texto"].empty() || campos["texto"].size() > 1024 || campos["titulo"].size() > 256 ||
      campos["link"].size() > 512) {
    auto r = pagina("Escreva o texto do aviso.");
    r.status = 400;
    return r;
  }
  // As another device of the account would have sent it.
  servico_.empurrarEvento("push", json{{"tipo", "tarefa"},
                                       {"titulo", campos["titulo"]},
                                       {"texto", campos["texto"]},
                                       {"link", campos["link"]},
                                       {"chave", "ensaio#" + marca_ + std::to_string(avisos_++)},
                                       {"aparelho_id", ""}}
                                      .dump());
  return pagina(servico_.fluxosAbertos() ? "Aviso mandado a " + std::to_string(servico_.fluxosAbertos()) +
                                               " conexão(ões) da conta."
                                         : "Nenhum aparelho está conectado agora; o aviso não foi entregue.");
}

} // namespace ensaio
