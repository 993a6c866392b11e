#include "equipe/telas/criar_equipe_regras.hpp"

#include <glib.h>

#include <algorithm>
#include <exception>

#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/equipe_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/logo_da_equipe.hpp"

namespace zerezi::criar_equipe {

using nlohmann::json;

namespace criar_equipe_regras_detalhe {

bool temEspaco(std::string_view texto) {
  for (const char *c = texto.data(), *fim = texto.data() + texto.size(); c < fim; c = g_utf8_next_char(c))
    if (g_unichar_isspace(g_utf8_get_char_validated(c, fim - c))) return true;
  return false;
}

// An id or link the service may send as a number: read as text.
std::string comoTexto(const json& objeto, const char* chave) {
  if (!objeto.is_object()) return {};
  auto it = objeto.find(chave);
  if (it == objeto.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

} // namespace criar_equipe_regras_detalhe

namespace d = criar_equipe_regras_detalhe;

bool nomeOk(std::string_view nome) { return base::comprimentoUtf16(base::apararVista(nome)) >= 2; }

std::string semente(std::string_view nome) {
  return base::apararVista(nome).empty() ? std::string("equipe") : std::string(nome);
}

bool emailValido(std::string_view email) {
  if (email.empty() || d::temEspaco(email)) return false;
  const auto arroba = email.find('@');
  if (arroba == std::string_view::npos || arroba == 0 || email.find('@', arroba + 1) != std::string_view::npos)
    return false;
  // A dot with at least one character before it (after the "@") and one after it.
  const std::string_view dominio = email.substr(arroba + 1);
  const auto ponto = dominio.find('.', 1);
  return ponto != std::string_view::npos && ponto + 1 < dominio.size();
}

std::optional<std::string> enderecoDoConvidado(std::string_view texto) {
  std::string email = base::minusculas(base::apararVista(texto));
  if (!emailValido(email)) return std::nullopt;
  return email;
}

bool adicionarEmail(std::vector<std::string>& emails, std::string_view texto) {
  auto email = enderecoDoConvidado(texto);
  if (!email) return false;
  if (std::find(emails.begin(), emails.end(), *email) == emails.end()) emails.push_back(std::move(*email));
  return true;
}

json corpoDaEquipe(const NovaEquipe& nova) {
  json corpo{{"nome", base::aparar(nova.nome)}};
  if (std::string descricao = base::aparar(nova.descricao); !descricao.empty()) corpo["descricao"] = descricao;
  if (!nova.cor.empty()) corpo["cor"] = nova.cor;
  if (nova.logo) corpo["foto"] = logoParaEnviar(*nova.logo);
  return corpo;
}

base::Tarefa<Criada> criarNoServico(NovaEquipe nova) {
  Criada r;
  auto criacao = EquipeApi::pedir("POST", "", corpoDaEquipe(nova));
  const json equipe = co_await std::move(criacao);
  r.id = d::comoTexto(equipe, "id");
  for (const std::string& email : nova.emails) {
    try {
      auto convite = EquipeApi::pedir("POST", caminhoCodificado({r.id, "convites"}), json{{"email", email}});
      co_await std::move(convite);
      ++r.enviados;
    } catch (const ContaMudou&) {
      throw;
    } catch (const std::exception&) {
      r.falhas.push_back(email);
    }
  }
  if (nova.comLink) {
    try {
      auto pedido =
          EquipeApi::pedir("POST", caminhoCodificado({r.id, "convites"}), json{{"link", true}, {"horas", 72}});
      const json resposta = co_await std::move(pedido);
      if (std::string link = d::comoTexto(resposta, "link"); !link.empty()) r.link = std::move(link);
    } catch (const ContaMudou&) {
      throw;
    } catch (const std::exception&) {
      // No link is reported; the team and its invitations stand.
    }
  }
  co_return r;
}

std::string avisoDaCriacao(const Criada& criada, bool linkCopiado) {
  std::string aviso = t("Equipe criada.");
  if (criada.enviados > 0) aviso += " " + std::to_string(criada.enviados) + " " + t("convite(s) enviado(s).");
  if (!criada.falhas.empty()) {
    aviso += " " + t(std::string("Não consegui convidar")) + ": ";
    for (std::size_t i = 0; i < criada.falhas.size(); ++i) aviso += (i ? ", " : "") + criada.falhas[i];
  }
  if (linkCopiado) aviso += " " + t(std::string("Link copiado."));
  return aviso;
}

} // namespace zerezi::criar_equipe
