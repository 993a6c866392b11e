#include "mensagens/estado/mensageiros.hpp"

#include <glib.h>

#include <vector>

namespace zerezi {

Mensageiro Mensageiros::de(std::string_view canal) {
  static const Mensageiro kConhecidos[] = {
      {"whatsapp", "WhatsApp", 0x25D366, "call-start-symbolic"},
      {"line", "LINE", 0x06C755, "chat-message-new-symbolic"},
      {"telegram", "Telegram", 0x229ED9, "mail-send-symbolic"},
      {"messenger", "Messenger", 0x0084FF, "chat-message-new-symbolic"},
      {"instagram", "Instagram", 0xE4405F, "camera-photo-symbolic"},
      {"site", "Site", 0x2563EB, "web-browser-symbolic"},
  };
  for (const auto& m : kConhecidos)
    if (m.canal == canal) return m;
  return {std::string(canal), std::string(canal), 0x6B7280, "mail-unread-symbolic"};
}

std::string ConversaMsg::iniciais() const {
  std::vector<gunichar> primeiras;
  bool noInicio = true;
  for (const char* p = nome.c_str(); p && *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char_validated(p, -1);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) break;
    if (!g_unichar_isalnum(c)) {
      noInicio = true;
      continue;
    }
    if (noInicio) primeiras.push_back(c);
    noInicio = false;
  }
  if (primeiras.empty()) return "#";
  std::string r;
  auto juntar = [&](gunichar c) {
    char b[7] = {};
    g_unichar_to_utf8(g_unichar_toupper(c), b);
    r += b;
  };
  juntar(primeiras.front());
  if (primeiras.size() > 1) juntar(primeiras.back());
  return r;
}

std::string ConversaMsg::canal() const { return conta.substr(0, conta.find(':')); }

} // namespace zerezi
