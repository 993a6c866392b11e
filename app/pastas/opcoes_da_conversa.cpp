#include "app/pastas/opcoes_da_conversa.hpp"

#include "data/registros/message.hpp"
#include "textos/idioma.hpp"

namespace zerezi::pastas {

namespace {

const char* autor(const Message& m) {
  if (m.role == "user") return t("Você");
  if (m.role == "assistant") return "Zerezi";
  return nullptr;
}

} // namespace

std::vector<OpcaoDoMenu> opcoesDaConversaNaLateral(const EntradaDaLateral& e) {
  std::vector<OpcaoDoMenu> r;
  r.push_back({"lado", t("Abrir ao lado"), "", "view-dual-symbolic"});
  r.push_back({"pin", e.fixada ? t("Desafixar") : t("Fixar"), "", "view-pin-symbolic"});
  r.push_back({"pasta", t("Mover para pasta..."), "", "folder-symbolic"});
  r.push_back({"rename", t("Renomear"), "", "document-edit-symbolic"});
  if (e.comConta && e.comEmail) r.push_back({"pessoas", t("Adicionar pessoas"), "", "contact-new-symbolic"});
  if (e.comConta) {
    if (e.sincroniza)
      r.push_back({"nuvem", t("Tirar da nuvem"), "", "network-offline-symbolic"});
    else
      r.push_back({"nuvem", t("Mandar para a nuvem"), "", "send-to-symbolic"});
  }
  r.push_back({"arquivar", t("Arquivar"), "", "folder-download-symbolic"});
  r.push_back({"exportar", t("Exportar"), "", "document-save-symbolic"});
  r.push_back({"delete", t("Apagar conversa"), "", "user-trash-symbolic", true});
  return r;
}

std::string rotuloDosAvisos(long long naoLidas) {
  std::string r = t("Meus avisos");
  if (naoLidas >= 1) r += " (" + std::to_string(naoLidas) + ")";
  return r;
}

std::string dicaDoMenuDaConversa(long long naoLidas) {
  std::string r = t("Mais opções da conversa");
  if (naoLidas > 0) r += " · " + rotuloDosAvisos(naoLidas);
  return r;
}

std::vector<std::vector<OpcaoDoMenu>> secoesDoCabecalho(const EntradaDoCabecalho& e) {
  std::vector<std::vector<OpcaoDoMenu>> secoes;
  if (e.comConversa) {
    std::vector<OpcaoDoMenu> s;
    s.push_back({"nome", t("Renomear"), "", "document-edit-symbolic"});
    s.push_back({"pin", e.fixada ? t("Desafixar") : t("Fixar"), "", "view-pin-symbolic"});
    s.push_back({"lado", t("Novo chat lateral"), "", "list-add-symbolic"});
    if (e.compartilhar) s.push_back({"share", t("Compartilhar"), "", "emblem-shared-symbolic"});
    if (e.salaCompartilhada) s.push_back({"ver-pessoas", t("Pessoas da conversa"), "", "system-users-symbolic"});
    if (e.podeParar) s.push_back({"parar", t("Parar de compartilhar"), "", "list-remove-symbolic"});
    if (e.podeTirarDaEquipe) s.push_back({"tirar", t("Remover da equipe"), "", "list-remove-all-symbolic"});
    if (e.podeAdicionarPessoas) s.push_back({"pessoas", t("Adicionar pessoas"), "", "contact-new-symbolic"});
    if (e.podeCompartilharComEquipe)
      s.push_back({"equipe", t("Compartilhar com a equipe"), "", "system-users-symbolic"});
    s.push_back({"copiar", t("Copiar conversa"), "", "edit-copy-symbolic"});
    s.push_back({"checkpoints", t("Checkpoints da conversa"), "", "document-open-recent-symbolic"});
    s.push_back({"fixadas", t("Mensagens fixadas"), "", "view-pin-symbolic"});
    secoes.push_back(std::move(s));
  }
  if (!e.extras.empty()) {
    std::vector<OpcaoDoMenu> s;
    for (const auto& x : e.extras) s.push_back({"extra-" + x.id, x.rotulo, "", x.icone});
    secoes.push_back(std::move(s));
  }
  if (e.avisos) {
    secoes.push_back({{"avisos", rotuloDosAvisos(e.naoLidas), "",
                       e.naoLidas > 0 ? "preferences-system-notifications-symbolic" : "notification-symbolic"}});
  }
  return secoes;
}

std::string markdownDaConversa(const std::string& titulo, const std::vector<Message>& mensagens) {
  std::string md = "# " + titulo + "\n\n";
  for (const auto& m : mensagens) {
    const char* quem = autor(m);
    if (!quem) continue;
    md += std::string("## ") + quem + "\n\n" + m.text() + "\n\n";
  }
  return md;
}

std::string textoParaCopiar(const std::vector<Message>& mensagens) {
  std::string r;
  for (const auto& m : mensagens) {
    const char* quem = autor(m);
    if (!quem) continue;
    if (!r.empty()) r += "\n\n---\n\n";
    r += std::string(quem) + "\n" + m.text();
  }
  return r;
}

} // namespace zerezi::pastas
