#include "equipe/telas/membros_da_equipe.hpp"

#include "base/texto.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using nlohmann::json;

std::string campoDoMembro(const json& membro, const char* campo) {
  if (!membro.is_object()) return {};
  auto it = membro.find(campo);
  if (it == membro.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  // Ids may come as numbers; they are read as text.
  if (it->is_number()) return it->dump();
  return {};
}

std::int64_t numeroDoMembro(const json& membro, const char* campo, std::int64_t padrao) {
  if (!membro.is_object()) return padrao;
  auto it = membro.find(campo);
  if (it == membro.end()) return padrao;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number()) return static_cast<std::int64_t>(it->get<double>());
  return padrao;
}

bool bloqueadoNaEquipe(const json& detalhe, const std::string& userId) {
  if (!detalhe.is_object()) return false;
  auto it = detalhe.find("bloqueados");
  if (it == detalhe.end() || !it->is_array()) return false;
  for (const auto& b : *it) {
    const std::string id = b.is_string() ? b.get<std::string>() : b.dump();
    if (id == userId) return true;
  }
  return false;
}

std::vector<AcaoDoMembro> acoesDoMembro(const json& detalhe, const json& membro, bool proprio) {
  const std::string meu = campoDoMembro(detalhe, "papel");
  const bool dono = meu == "dono";
  const bool admin = dono || meu == "admin";
  const std::string papel = campoDoMembro(membro, "papel");
  const std::string id = campoDoMembro(membro, "user_id");
  const bool bloqueado = bloqueadoNaEquipe(detalhe, id);

  std::vector<AcaoDoMembro> r;
  r.push_back({t("Copiar nome"), "copiar-nome", "edit-copy-symbolic"});
  if (!base::aparar(campoDoMembro(membro, "email")).empty())
    r.push_back({t("Copiar e-mail"), "copiar-email", "mail-read-symbolic"});
  if (proprio) return r;
  r.push_back({t("Conversa direta"), "direta", "chat-message-new-symbolic", false, "membro-menu-direta"});
  if (dono && papel == "membro")
    r.push_back({t("Tornar admin"), "admin", "security-high-symbolic", false, "membro-menu-admin"});
  if (dono && papel == "admin")
    r.push_back({t("Tirar admin"), "membro", "security-low-symbolic", false, "membro-menu-membro"});
  if (dono && papel != "dono")
    r.push_back({t("Passar a posse"), "transferir", "starred-symbolic", false, "membro-menu-transferir"});
  if (bloqueado)
    r.push_back({t("Desbloquear"), "desbloquear", "changes-allow-symbolic"});
  else
    r.push_back({t("Bloquear"), "bloquear", "action-unavailable-symbolic", true});
  if (admin && papel != "dono" && (dono || papel == "membro"))
    r.push_back({t("Remover da equipe"), "remover", "list-remove-user-symbolic", true, "membro-menu-remover"});
  return r;
}

bool membroNaBusca(const json& membro, const std::string& busca) {
  const std::string procura = base::minusculas(base::aparar(busca));
  if (procura.empty()) return true;
  const std::string onde = base::minusculas(campoDoMembro(membro, "nome") + " " + campoDoMembro(membro, "email"));
  return onde.find(procura) != std::string::npos;
}

StatusDoMembro statusDoMembro(const json& membro, std::int64_t agora) {
  StatusDoMembro s;
  const bool online = membro.is_object() && membro.value("online", false) == true;
  const std::int64_t visto = numeroDoMembro(membro, "visto_em");
  if (online) {
    s.texto = t("online agora");
    s.online = true;
    s.inicio = s.texto.size();
  } else if (visto < 1) {
    s.texto = t("ainda não abriu a equipe");
  } else {
    s.texto = textoDoVistoPorUltimo(visto, agora);
  }
  if (const auto uso = numeroDoMembro(membro, "ultimo_uso"); uso > 0)
    s.texto += " · " + std::string(t("última mensagem")) + " " + textoDeHaQuanto(uso, agora);
  if (const auto entrou = numeroDoMembro(membro, "entrou_em"); entrou > 0) {
    const std::string data = dataCurta(entrou);
    s.texto += " · " + std::string(t("entrou em")) + " " + data.substr(0, data.find(' '));
  }
  return s;
}

bool conviteDeLink(const json& convite) { return campoDoMembro(convite, "tipo") == "link"; }

std::string detalhesDoConvite(const json& convite, std::int64_t agora) {
  std::vector<std::string> partes;
  partes.push_back(rotuloDoPapelDaEquipe(campoDoMembro(convite, "papel")));
  partes.push_back(std::string(t("vale até")) + " " + dataCurta(numeroDoMembro(convite, "expira_em")));
  if (conviteDeLink(convite)) {
    const auto usos = numeroDoMembro(convite, "usos");
    const auto maximo = numeroDoMembro(convite, "max_usos");
    std::string u = std::string(t("usado")) + " " + std::to_string(usos) + " ";
    if (maximo < 1)
      u += usos == 1 ? t("vez") : t("vezes");
    else
      u += std::string(t("de")) + " " + std::to_string(maximo);
    partes.push_back(u);
  } else if (const auto enviado = numeroDoMembro(convite, "enviado_em"); enviado > 0) {
    partes.push_back(std::string(t("enviado")) + " " + textoDeHaQuanto(enviado, agora));
  }
  if (const auto por = campoDoMembro(convite, "convidado_por"); !por.empty())
    partes.push_back(std::string(t("por")) + " " + por);
  std::string r;
  for (const auto& p : partes) r += (r.empty() ? "" : " · ") + p;
  return r;
}

const std::vector<OpcaoDoLink> kHorasDoLink = {
    {1, "1 hora"}, {24, "1 dia"}, {72, "3 dias"}, {168, "7 dias"}, {720, "30 dias"}};
const std::vector<OpcaoDoLink> kUsosDoLink = {{1, "1"}, {5, "5"}, {10, "10"}, {0, "Sem limite"}};

json corpoDoLink(const EscolhaDoLink& escolha, bool dono) {
  return {{"link", true},
          {"horas", escolha.horas},
          {"max_usos", escolha.maxUsos},
          {"papel", dono ? escolha.papel : std::string("membro")}};
}

} // namespace zerezi
