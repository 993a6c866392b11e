#include "app/pastas/menu_da_pasta.hpp"

#include "core/projetos/projeto_daqui.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"

namespace zerezi::pastas {

bool desteAparelho(const Projeto& projeto, const std::string& esteAparelho) {
  if (projeto.hospedadoNaNuvem()) return false;
  if (projeto.dono.empty()) return true;
  return projeto.dono == esteAparelho;
}

CondicoesDaPasta condicoesDaPasta(const Projeto* projeto, bool conectado, const std::string& esteAparelho) {
  CondicoesDaPasta c;
  if (!projeto) return c;
  c.existe = true;
  c.faltando = projeto->pastaEstado && projeto->pastaEstado->ausenteDesde.has_value();
  c.ssh = projeto->onde == OndeMora::ssh;
  c.desteAparelho = desteAparelho(*projeto, esteAparelho);
  c.conectado = conectado;
  c.pastaLocal = projeto->onde == OndeMora::local;
  c.abreAqui = daquiMesmo(*projeto);
  return c;
}

std::vector<OpcaoDoMenu> opcoesDaPasta(const CondicoesDaPasta& c, bool noPonteiro) {
  std::vector<OpcaoDoMenu> fixos;
  if (c.faltando && c.existe) {
    fixos.push_back({"remover-lista", t("Remover da lista"), "", "list-remove-symbolic"});
    if (c.abreAqui) fixos.push_back({"localizar", t("Localizar…"), "", "edit-find-symbolic"});
  }
  std::vector<OpcaoDoMenu> r;
  if (noPonteiro) r = fixos;
  r.push_back({"detalhes", t("Detalhes"), "", "dialog-information-symbolic"});
  if (c.localAqui())
    r.push_back({"abrir-pasta", t("Abrir pasta"), "", "folder-open-symbolic"});
  else if (c.existe)
    r.push_back({"arquivos", t("Gerenciar arquivos"), "", "folder-documents-symbolic"});
  if (!c.ssh) r.push_back({"renomear", t("Renomear pasta"), "", "document-edit-symbolic"});
  if (c.podeReconectar()) r.push_back({"reconectar", t("Reconectar"), "", "view-refresh-symbolic"});
  if (c.existe && c.pastaLocal)
    r.push_back({"compartilhar", t("Abrir nos meus aparelhos"),
                 t("Trabalhar nesta pasta pelo celular ou pelo computador, no mesmo wi-fi"), "phone-symbolic"});
  r.push_back({"sincronizar", t("Ressincronizar"), t("Puxa pastas e projetos da sua conta de novo"),
               "emblem-synchronizing-symbolic"});
  if (!noPonteiro) r.insert(r.end(), fixos.begin(), fixos.end());
  if (!c.ssh) r.push_back({"excluir", t("Excluir pasta"), t("Só quando estiver vazia"), "user-trash-symbolic", true});
  if (noPonteiro) {
    for (auto& o : r) o.subtitulo.clear();
  }
  return r;
}

std::string textoDaPastaVazia(const std::string& nome) {
  return std::string(t("A pasta")) + " \"" + nome + "\" " + t("está vazia e será removida.");
}

std::string textoDaPastaComConversas(const std::string& nome, int quantidade) {
  return "\"" + nome + "\" " + t("guarda") + " " + std::to_string(quantidade) + " " +
         (quantidade == 1 ? t("conversa") : t("conversas")) + ". " + t("O que faço com elas?");
}

const std::string& respostaNovaPasta() {
  static const std::string r("\0nova", 5);
  return r;
}

} // namespace zerezi::pastas
