#include "ui/biblioteca_pecas/exibicao_biblioteca.hpp"

#include <glib.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "core/documentos/documentos.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"

namespace zerezi::biblioteca_ui {

namespace {

// Fixed colours as 0xRRGGBB.
CorDaPeca fixa(unsigned rgb) {
  CorDaPeca c;
  c.r = ((rgb >> 16) & 0xFF) / 255.0;
  c.g = ((rgb >> 8) & 0xFF) / 255.0;
  c.b = (rgb & 0xFF) / 255.0;
  return c;
}

CorDaPeca doTema(std::string nome, unsigned reserva) {
  CorDaPeca c = fixa(reserva);
  c.doTema = std::move(nome);
  return c;
}

// n / d rounded to `casas` (0 or 1) decimals, halves up, with a full stop
// whatever the locale: in whole numbers, so 5.25 reads 5.3 as a person rounds.
std::string comDecimais(std::int64_t n, std::int64_t d, int casas) {
  const __int128 escala = casas ? 10 : 1;
  const auto q = static_cast<std::int64_t>((__int128(n) * escala * 2 + d) / (__int128(d) * 2));
  if (!casas) return std::to_string(q);
  return std::to_string(q / 10) + "." + std::to_string(q % 10);
}

} // namespace

std::string_view nomeDaAcao(AcaoImagem acao) {
  switch (acao) {
  case AcaoImagem::abrir: return "abrir";
  case AcaoImagem::localizar: return "localizar";
  case AcaoImagem::baixar: return "baixar";
  case AcaoImagem::compartilhar: return "compartilhar";
  case AcaoImagem::adicionarNuvem: return "adicionarNuvem";
  case AcaoImagem::removerNuvem: return "removerNuvem";
  case AcaoImagem::excluir: break;
  }
  return "excluir";
}

void resolverCor(const CorDaPeca& cor, GtkWidget* referencia, double& r, double& g, double& b, double& a) {
  r = cor.r, g = cor.g, b = cor.b, a = cor.a;
  if (cor.doTema.empty() || !referencia) return;
  GdkRGBA c;
  if (gtk_style_context_lookup_color(gtk_widget_get_style_context(referencia), cor.doTema.c_str(), &c)) {
    r = c.red, g = c.green, b = c.blue;
    a = c.alpha * cor.a;
  }
}

EscopoDaBiblioteca _escopoDaBiblioteca(const AppState& estado) {
  const auto& s = sincronizacaoDaConta(estado);
  EscopoDaBiblioteca e;
  e.contaDasConversas = s.contaDasConversas();
  if (s.conta) e.conta = s.conta->id;
  if (const ProviderProfile* p = s.syncProvider()) {
    e.perfilId = p->id();
    e.perfilBase = p->baseUrl;
  }
  return e;
}

std::string _tituloDoItem(const ItemDaBiblioteca& item) {
  if (!item.ehImagemRaster() && item.videoId.empty()) {
    auto nome = base::aparar(item.nome);
    if (!nome.empty()) return nome;
  }
  return item.tituloDaConversa;
}

std::string _quando(std::int64_t ms) {
  GDateTime* d = g_date_time_new_from_unix_local(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  if (!d) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%d · %02d:%02d", g_date_time_get_day_of_month(d),
                g_date_time_get_month(d), g_date_time_get_year(d), g_date_time_get_hour(d),
                g_date_time_get_minute(d));
  g_date_time_unref(d);
  return buf;
}

std::string _bytes(std::int64_t n) {
  constexpr std::int64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
  if (n >= kGB) return comDecimais(n, kGB, 1) + " GB";
  if (n >= kMB) return comDecimais(n, kMB, n < 100 * kMB ? 1 : 0) + " MB";
  if (n >= kKB) return comDecimais(n, kKB, 0) + " KB";
  return std::to_string(n) + " B";
}

RotuloComIcone _rotuloDaOrigem(OrigemImagem origem) {
  switch (origem) {
  case OrigemImagem::enviada: return {t("Enviado"), "network-transmit-symbolic"};
  case OrigemImagem::recebida: return {t("Recebido"), "network-receive-symbolic"};
  case OrigemImagem::gerada: break;
  }
  return {t("Gerado pela IA"), "star-new-symbolic"};
}

std::string _rotuloDoTipo(TipoDoArquivo tipo) {
  switch (tipo) {
  case TipoDoArquivo::imagem: return t("Imagens");
  case TipoDoArquivo::video: return t("Vídeos");
  case TipoDoArquivo::documento: return t("Documentos");
  case TipoDoArquivo::codigo: return t("Código");
  case TipoDoArquivo::modelo3d: return "3D";
  case TipoDoArquivo::audio: return t("Áudio");
  case TipoDoArquivo::outro: break;
  }
  return t("Arquivo");
}

CorDaPeca _corDoTipo(TipoDoArquivo tipo) {
  switch (tipo) {
  case TipoDoArquivo::imagem: return doTema("theme_selected_bg_color", 0x3584E4);
  case TipoDoArquivo::video: return fixa(0xD9485F);
  case TipoDoArquivo::documento: return fixa(0xC77A1E);
  case TipoDoArquivo::codigo: return fixa(0x3B7DD8);
  case TipoDoArquivo::modelo3d: return fixa(0x1E9A8A);
  case TipoDoArquivo::audio: return fixa(0x8E5BD8);
  case TipoDoArquivo::outro: break;
  }
  return doTema("insensitive_fg_color", 0x8B8E8F);
}

std::string _iconeDoTipo(TipoDoArquivo tipo, std::string_view nome) {
  switch (tipo) {
  case TipoDoArquivo::imagem: return "image-x-generic-symbolic";
  case TipoDoArquivo::video: return "video-x-generic-symbolic";
  case TipoDoArquivo::codigo: return "utilities-terminal-symbolic";
  case TipoDoArquivo::modelo3d: return "insert-object-symbolic";
  case TipoDoArquivo::audio: return "audio-x-generic-symbolic";
  case TipoDoArquivo::outro: return "emblem-documents-symbolic";
  case TipoDoArquivo::documento: break;
  }
  const auto e = Documentos::extensaoDe(std::string(nome));
  if (e == "pdf") return "x-office-document-symbolic";
  if (e == "dxf") return "x-office-drawing-symbolic";
  if (e == "xls" || e == "xlsx" || e == "csv") return "x-office-spreadsheet-symbolic";
  return "text-x-generic-symbolic";
}

} // namespace zerezi::biblioteca_ui
