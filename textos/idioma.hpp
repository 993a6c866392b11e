#pragma once
// The interface language and the translation of the texts shown to a person.
// Texts are written in Portuguese in the code and translated when shown;
// texts from the account service or a model are shown as received.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

struct OpcaoDeIdioma {
  const char* codigo; // "" follows the system
  const char* rotulo; // only the empty code's label goes through t()
};

struct LocalDaInterface {
  std::string idioma;
  std::string pais; // empty when the language alone names the locale

  bool operator==(const LocalDaInterface&) const = default;
};

class Store;

class Idioma {
public:
  Idioma() = delete;

  // "pt", "en", "es" or "ja"; "pt" until a language is applied.
  static const std::string& atual();

  // The translation of `fonte` into the current language, else `fonte` itself.
  // The `const char*` form allocates nothing: it answers the table's text or
  // the caller's pointer.
  static const char* texto(const char* fonte);
  static std::string texto(const std::string& fonte);
  static std::string texto(std::string_view fonte);

  // A non-empty code is taken when a table exists for it, else "pt"; the
  // empty code walks the system's locales.
  static void aplicar(std::string_view codigo);
  static void aplicar(std::string_view codigo, const std::vector<std::string>& locaisDoSistema);

  // The language the person chose (the `idioma` setting, "" = as the
  // system): remembered for revisar() and applied.
  static void definir(std::string_view codigo);
  static const std::string& escolhido();

  // Remembers the settings store and applies its `idioma` setting.
  static void iniciar(Store& store);
  // Stores `codigo` as the `idioma` setting (once the store is known), waits
  // for the write, then applies it.
  static base::Tarefa<void> trocar(std::string codigo);

  // With no chosen language, walks the system's locales again (they may have
  // become known since start-up); true when the language changed.
  static bool revisar();
  static bool revisar(const std::vector<std::string>& locaisDoSistema);

  // The preferred locales from LANGUAGE, then the primary one from LC_ALL,
  // LC_MESSAGES or LANG.
  static std::vector<std::string> locaisDoSistema();
  // The language part of a POSIX or BCP 47 locale, lower-cased, with old
  // codes in their current form ("iw" reads "he"); "" for C and POSIX.
  static std::string idiomaDoLocal(std::string_view local);

  static LocalDaInterface locale();
  static std::vector<LocalDaInterface> locaisSuportados();
  static const std::vector<OpcaoDeIdioma>& opcoesDoMenu();

  // The table's translation of `fonte` into `codigo`, main table first;
  // nullptr when none holds it.
  static const char* traducao(std::string_view codigo, std::string_view fonte);
  static bool temTabela(std::string_view codigo);
};

const char* t(const char* fonte);
std::string t(const std::string& fonte);
std::string t(std::string_view fonte);

// The title shown for a conversation: trimmed, and the default title (or
// none) in the current language.
std::string tituloDaConversa(std::string_view titulo);

// Fills the named placeholders ({n}, {total}, ...) of a text that was
// translated first, since each language orders them its own way.
std::string preencher(std::string texto,
                      std::initializer_list<std::pair<std::string_view, std::string_view>> valores);

} // namespace zerezi
