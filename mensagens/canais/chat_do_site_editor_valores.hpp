#pragma once
// What the site-chat editor holds in its form, read from a stored record
// with its defaults, and the body a save sends back. No widgets here.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zerezi::chat_do_site {

// The form's values, as the person left them.
struct ValoresDoChatSite {
  std::string nome;
  std::string subtitulo;
  std::string cor = "#4F46E5";
  std::string posicao = "direita";
  nlohmann::ordered_json aparencia = nlohmann::ordered_json::object();
  std::string saudacao;
  std::string foraDoHorario;
  bool horario = false;
  std::set<int> dias{0, 1, 2, 3, 4};
  std::string inicio = "09:00";
  std::string fim = "18:00";
  std::string fuso = "America/Sao_Paulo";
  std::string idioma = "auto";
  std::string dominios; // as typed, one or more per line
  bool pedirNome = false;
  bool pedirEmail = false;
  std::string aviso;
  std::string privacidade;
  bool ativo = true;
  std::string modo = "automatico";
  std::string agente;
  // The advanced panels' boxes, written into the block only at save.
  std::string silencioInicio = "22:00";
  std::string silencioFim = "08:00";
  std::string consentimento;
  std::string paginasPermitidas;
  std::string paginasBloqueadas;
};

// The advanced block of `chat` (null for a new chat): prechat, notificacoes,
// identidade, departamentos, roteamento, paginas, webhooks, each a deep copy
// of the stored one laid over its defaults.
nlohmann::ordered_json configuracaoAvancadaDoSite(const nlohmann::json* chat);

// The form as it opens for `chat` (null for a new chat) and its block.
ValoresDoChatSite valoresIniciaisDoChatSite(const nlohmann::json* chat, const nlohmann::ordered_json& avancado);

// The mode shown with an agent chosen: "sugerir", else "automatico".
std::string modoMostrado(const std::string& modo);

// The domains text split at every run of blanks, commas and semicolons.
std::vector<std::string> dominiosDoTexto(std::string_view texto);

// Writes the panels' boxes into `avancado`, then builds the save body: the
// block's keys first, then the editor's own. Keys only the service writes,
// and top-level keys the editor does not know, are never sent.
nlohmann::ordered_json corpoDoChatSite(nlohmann::ordered_json& avancado, const ValoresDoChatSite& v);

} // namespace zerezi::chat_do_site
