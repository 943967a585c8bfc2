/*
 * Turns raw RGBA pixels into a themed PNG in a temporary folder, adds that folder to the display's
 * icon search path and makes the icon the default for windows. The returned object owns the folder
 * and deletes it when destroyed, so it has to live as long as the icon is wanted.
 */
#include "window_icon.hpp"

#include <gtk/gtk.h>

#include <fstream>
#include <string>
#include <utility>

#include "gobject.hpp"

namespace shell::webkit {

result<WindowIcon> WindowIcon::install(const Icon& icon, const std::string& name) {
  // The product is computed in size_t; a 32x32 image must hold exactly 4096 bytes.
  if (icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) {
    return fail("the window icon is not a whole RGBA image");
  }
  GError* raw_error = nullptr;
  GCharPtr folder(g_dir_make_tmp("corvane-icon-XXXXXX", &raw_error));
  if (!folder) {
    GErrorPtr error(raw_error);
    return fail(std::string("cannot make a folder for the window icon: ") + error->message);
  }
  // Owns the folder from here on, so each later failure return also deletes it.
  WindowIcon installed{std::filesystem::path(folder.get())};

  // Icon sizes come from theme folders only, so the image goes where the hicolor theme,
  // which every theme falls back on, looks for application icons of its size.
  auto size = std::to_string(icon.width) + "x" + std::to_string(icon.height);
  auto apps = installed.folder_ / "hicolor" / size / "apps";
  std::error_code error;
  std::filesystem::create_directories(apps, error);
  if (error)
    return fail("cannot make a folder for the window icon: " + error.message());
  {
    // The theme index must name the size folder: a 32x32 icon is listed as "32x32/apps" with
    // Size=32. The inner scope closes the file before the theme is told of the folder.
    std::ofstream index(installed.folder_ / "hicolor" / "index.theme");
    index << "[Icon Theme]\nName=Hicolor\nDirectories=" << size << "/apps\n\n[" << size
          << "/apps]\nSize=" << icon.width << "\nType=Fixed\n";
  }

  GBytesPtr pixels(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  auto texture = GObjectPtr<GdkTexture>::adopt(
      gdk_memory_texture_new(static_cast<int>(icon.width), static_cast<int>(icon.height),
                             GDK_MEMORY_R8G8B8A8, pixels.get(), std::size_t{icon.width} * 4));
  auto file = apps / (name + ".png");
  if (!gdk_texture_save_to_png(texture.get(), file.c_str())) {
    return fail("cannot write the window icon to " + file.string());
  }
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
  gtk_icon_theme_add_search_path(theme, folder.get());
  gtk_window_set_default_icon_name(name.c_str());
  return installed;
}

// Empties the source explicitly, as a moved-from path has no guaranteed value; otherwise its
// destructor could delete the folder the new object now owns.
WindowIcon::WindowIcon(WindowIcon&& other) noexcept : folder_(std::exchange(other.folder_, {})) {}

WindowIcon::~WindowIcon() {
  if (folder_.empty())
    return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace shell::webkit
