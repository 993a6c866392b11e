#include "novidades/i18n.hpp"

#include <glib.h>

#include "base/texto.hpp"
#include "novidades/modelo.hpp"

namespace zerezi {

namespace {

constexpr RotulosNovidades kPt{"Novidades",
                               "O que há de novo",
                               "Versão",
                               "Novidade no app",
                               "Fechar",
                               "Entendi",
                               "Pular",
                               "Próxima",
                               "Anterior",
                               "Ver todas as novidades",
                               "Nenhuma novidade por aqui ainda.",
                               "Imagem indisponível"};
constexpr RotulosNovidades kEn{"What's new", "What's new",       "Version", "New in the app",
                               "Close",      "Got it",           "Skip",    "Next",
                               "Previous",   "See all updates",  "No updates here yet.",
                               "Image unavailable"};
constexpr RotulosNovidades kJa{"最新情報", "新機能のお知らせ", "バージョン", "アプリの新機能", "閉じる", "OK",
                               "スキップ", "次へ", "前へ", "すべての最新情報", "まだお知らせはありません。",
                               "画像を表示できません"};

std::string dataLocal(std::int64_t ms, std::string_view lingua) {
  GDateTime* d = g_date_time_new_from_unix_local(ms / 1000);
  if (!d) return {};
  const char* formato = lingua == "en" ? "%Y-%m-%d" : lingua == "ja" ? "%Y/%m/%d" : "%d/%m/%Y";
  gchar* t = g_date_time_format(d, formato);
  std::string fora = t ? t : "";
  g_free(t);
  g_date_time_unref(d);
  return fora;
}

} // namespace

const RotulosNovidades& rotulosNovidades(std::string_view lingua) {
  if (lingua == "en") return kEn;
  if (lingua == "ja") return kJa;
  return kPt;
}

std::string linguaNovidades(std::string_view codigo) {
  std::string l = base::minusculas(codigo);
  if (l == "pt" || l == "en" || l == "ja") return l;
  return "en";
}

std::string rotuloNovidade(const Novidade& n, std::string_view lingua) {
  const auto& r = rotulosNovidades(lingua);
  std::string fora = n.doServidor() ? r.doServidor : std::string(r.versao) + " " + n.versao;
  if (n.publicadoEm) fora += " · " + dataLocal(*n.publicadoEm, lingua);
  return fora;
}

} // namespace zerezi
