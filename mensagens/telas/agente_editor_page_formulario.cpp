// The agent record held by the editor's buffers, and read back from them.
#include <utility>

#include "mensagens/telas/agente_editor_page_privado.hpp"
#include "ui/vista/texto_da_vista.hpp"

namespace zerezi::agente_editor {
namespace {

std::vector<Campo> camposComBuffers(const std::vector<CampoDoAgente>& descritores) {
  std::vector<Campo> r;
  for (const auto& d : descritores) r.push_back(Campo{.descritor = d, .controle = gtk_text_buffer_new(nullptr)});
  return r;
}

} // namespace

AgenteEditorPageState::AgenteEditorPageState()
    : _nome(gtk_entry_buffer_new(nullptr, -1)), _tom(gtk_entry_buffer_new(nullptr, -1)),
      _mensagemPassagem(gtk_entry_buffer_new(nullptr, -1)), _quando(gtk_text_buffer_new(nullptr)),
      _palavra(gtk_entry_buffer_new(nullptr, -1)), _negocio(camposComBuffers(camposDoNegocio())),
      _regras(camposComBuffers(camposDasRegras())) {}

AgenteEditorPageState::~AgenteEditorPageState() {
  for (GtkEntryBuffer* b : {_nome, _tom, _mensagemPassagem, _palavra}) g_object_unref(b);
  g_object_unref(_quando);
  for (auto* campos : {&_negocio, &_regras})
    for (auto& c : *campos) g_object_unref(c.controle);
  for (auto& par : _faq) {
    g_object_unref(par.p);
    g_object_unref(par.r);
  }
}

ParDaFaq AgenteEditorPageState::novoPar(const std::string& p, const std::string& r) {
  ParDaFaq par{.p = gtk_entry_buffer_new(p.c_str(), -1), .r = gtk_text_buffer_new(nullptr)};
  gtk_text_buffer_set_text(par.r, r.c_str(), -1);
  return par;
}

void AgenteEditorPageState::ler(const std::optional<ValorJson>& registro) {
  agente = registro ? AgenteDoAtendente::de(*registro) : AgenteDoAtendente();
  gtk_entry_buffer_set_text(_nome, agente.nome.c_str(), -1);
  gtk_entry_buffer_set_text(_tom, agente.tom.c_str(), -1);
  gtk_entry_buffer_set_text(_mensagemPassagem, agente.mensagemPassagem.c_str(), -1);
  gtk_text_buffer_set_text(_quando, agente.quando.c_str(), -1);
  for (auto* campos : {&_negocio, &_regras})
    for (auto& c : *campos) gtk_text_buffer_set_text(c.controle, agente.textoDoCampo(c.descritor.chave).c_str(), -1);
  for (const auto& par : agente.faq) _faq.push_back(novoPar(par.p, par.r));
}

AgenteDoAtendente AgenteEditorPageState::_registro() const {
  AgenteDoAtendente a = agente;
  a.nome = gtk_entry_buffer_get_text(_nome);
  a.tom = gtk_entry_buffer_get_text(_tom);
  a.mensagemPassagem = gtk_entry_buffer_get_text(_mensagemPassagem);
  a.quando = gtk::textoDoBuffer(_quando);
  for (const auto* campos : {&_negocio, &_regras})
    for (const auto& c : *campos) a.definirCampo(c.descritor.chave, gtk::textoDoBuffer(c.controle));
  a.faq.clear();
  for (const auto& par : _faq) a.faq.push_back({gtk_entry_buffer_get_text(par.p), gtk::textoDoBuffer(par.r)});
  return a;
}

} // namespace zerezi::agente_editor
