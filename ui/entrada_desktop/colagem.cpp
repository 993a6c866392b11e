#include "ui/entrada_desktop/colagem.hpp"

#include <gtk/gtk.h>

#include <filesystem>

#include "app/janela/area_de_transferencia.hpp"

namespace zerezi {

base::Tarefa<std::vector<ArquivoDeEntrada>> lerArquivosDaAreaDeTransferencia() {
  std::vector<ArquivoDeEntrada> r;
  std::vector<std::string> caminhos;
  try {
    auto pedido = AreaDeTransferencia::instance().arquivos();
    caminhos = co_await std::move(pedido);
  } catch (const ErroDaAreaDeTransferencia&) {
    caminhos.clear();
  }
  if (!caminhos.empty()) {
    for (auto& c : caminhos) {
      std::string nome = std::filesystem::path(c).filename().string();
      r.push_back(ArquivoDeEntrada{.caminho = std::move(c), .nome = std::move(nome)});
    }
    co_return r;
  }
  std::vector<std::uint8_t> png;
  try {
    auto pedido = AreaDeTransferencia::instance().imagemPng();
    png = co_await std::move(pedido);
  } catch (const ErroDaAreaDeTransferencia&) {
    png.clear();
  }
  if (png.empty()) co_return r;
  const auto tamanho = static_cast<std::int64_t>(png.size());
  r.push_back(ArquivoDeEntrada{
      .caminho = {}, .nome = "clipboard.png", .tamanho = tamanho, .bytes = std::move(png), .mime = "image/png"});
  co_return r;
}

bool ehAtalhoDeColar(const GdkEventKey* e) {
  if (!e || e->type != GDK_KEY_PRESS) return false;
  const auto mods = e->state & gtk_accelerator_get_default_mod_mask();
  return gdk_keyval_to_lower(e->keyval) == GDK_KEY_v && (mods & GDK_CONTROL_MASK) &&
         !(mods & (GDK_MOD1_MASK | GDK_SHIFT_MASK));
}

base::Tarefa<void> colarTextoDaAreaDeTransferencia(GtkTextBuffer* buffer, std::function<bool()> aindaValido) {
  auto pedido = AreaDeTransferencia::instance().texto();
  std::optional<std::string> texto = co_await std::move(pedido);
  if (aindaValido && !aindaValido()) co_return;
  if (!texto || texto->empty()) co_return;
  GtkTextIter inicio, fim;
  gtk_text_buffer_get_selection_bounds(buffer, &inicio, &fim);
  gtk_text_buffer_begin_user_action(buffer);
  gtk_text_buffer_delete(buffer, &inicio, &fim);
  gtk_text_buffer_insert(buffer, &inicio, texto->c_str(), static_cast<gint>(texto->size()));
  gtk_text_buffer_place_cursor(buffer, &inicio);
  gtk_text_buffer_end_user_action(buffer);
}

} // namespace zerezi
