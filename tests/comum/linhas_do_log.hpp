#pragma once
// The lines GLib's default log handler receives while one of these lives,
// kept under a lock: workers log too, and may still be inside the handler
// as it is taken away, so the lines live in static storage.
#include <glib.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace teste {

class LinhasDoLog {
public:
  LinhasDoLog() {
    {
      std::lock_guard<std::mutex> t(trava());
      guardadas().clear();
    }
    anterior_ = g_log_set_default_handler(guardar, nullptr);
  }
  ~LinhasDoLog() { g_log_set_default_handler(anterior_, nullptr); }
  LinhasDoLog(const LinhasDoLog&) = delete;
  LinhasDoLog& operator=(const LinhasDoLog&) = delete;

  // The lines so far, copied.
  static std::vector<std::string> linhas() {
    std::lock_guard<std::mutex> t(trava());
    return guardadas();
  }
  static bool algumaContem(std::string_view trecho) {
    for (const auto& l : linhas())
      if (l.find(trecho) != std::string::npos) return true;
    return false;
  }

private:
  static void guardar(const gchar*, GLogLevelFlags, const gchar* mensagem, gpointer) {
    std::lock_guard<std::mutex> t(trava());
    guardadas().push_back(mensagem ? mensagem : "");
  }
  static std::mutex& trava() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& guardadas() {
    static std::vector<std::string> l;
    return l;
  }

  GLogFunc anterior_ = nullptr;
};

} // namespace teste
